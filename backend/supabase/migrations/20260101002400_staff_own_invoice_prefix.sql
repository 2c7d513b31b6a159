-- A staff member's invoice prefix numbers the invoices the member makes, so it is the owner's to set, like the
-- member's permissions: through the API a staff member may no longer change the own invoice_prefix. The rest of the
-- guard is unchanged.
create or replace function public.guard_profile_change() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
declare
  caller uuid := auth.uid();
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.id is distinct from caller or coalesce(nullif(trim(new.role), ''), 'user') <> 'user'
       or (new.owner_id is not null and new.owner_id <> new.id) then
      raise exception 'new row violates row-level security policy for table "profiles"' using errcode = '42501';
    end if;
    new.role := 'user';
    return new;
  end if;
  if new.id is distinct from old.id or new.role is distinct from old.role
     or new.owner_id is distinct from old.owner_id or new.email is distinct from old.email then
    raise exception 'permission denied to change the account of profile %', old.id using errcode = '42501';
  end if;
  if old.id = caller then
    -- A staff member's own permissions and invoice prefix are set by the owner only.
    if old.owner_id is not null and old.owner_id <> old.id
       and (new.permissions is distinct from old.permissions
            or new.invoice_prefix is distinct from old.invoice_prefix) then
      raise exception 'permission denied to change the permissions of profile %', old.id using errcode = '42501';
    end if;
  elsif old.owner_id = caller then
    null; -- the owner edits a staff member's name, permissions and invoice prefix
  elsif row(new.*) is distinct from row(old.*) then
    -- Staff may stamp their owner's row with presence and a data reset, nothing else.
    if (to_jsonb(new) - 'last_active_at' - 'last_data_reset' - 'updated_at')
       is distinct from (to_jsonb(old) - 'last_active_at' - 'last_data_reset' - 'updated_at') then
      raise exception 'permission denied to change profile %', old.id using errcode = '42501';
    end if;
  end if;
  return new;
end
$$;
