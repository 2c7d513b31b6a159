-- Password hashes read only the first 72 bytes, so a longer staff password is refused instead of cut silently.
create or replace function public.check_staff_password(p_password text) returns void
  language plpgsql immutable
as $$
begin
  if length(coalesce(p_password, '')) < 6 then
    raise exception 'Password should be at least 6 characters.' using errcode = '22023';
  end if;
  if octet_length(p_password) > 72 then
    raise exception 'Password cannot be longer than 72 characters.' using errcode = '22023';
  end if;
end
$$;
