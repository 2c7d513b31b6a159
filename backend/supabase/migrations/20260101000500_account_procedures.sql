-- Account procedures. The owner is always the caller of the token; a staff account is managed only by its owner.

create function public.check_email_exists(email_to_check text) returns boolean
  language sql stable security definer set search_path = public, pg_temp
as $$
  select exists (select 1 from auth.users where lower(email) = lower(trim(email_to_check)) and deleted_at is null)
$$;

-- Sign-in by phone: the e-mail of the one account whose phone is exactly this number (digits compared), nothing
-- when the number is short, unknown or held by several accounts.
create function public.email_for_phone(p_phone text) returns text
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  digits text := regexp_replace(coalesce(p_phone, ''), '[^0-9]', '', 'g');
  found_email text;
  matches integer;
begin
  if length(digits) < 9 then
    return null;
  end if;
  select min(email), count(*) into found_email, matches
    from public.profiles where regexp_replace(coalesce(phone, ''), '[^0-9]', '', 'g') = digits;
  if matches <> 1 then
    return null;
  end if;
  return found_email;
end
$$;

create function public.require_staff_owner(p_staff_id uuid) returns uuid
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  caller uuid := auth.uid();
begin
  if caller is null or not exists (select 1 from public.profiles
                                    where id = p_staff_id and owner_id = caller and owner_id <> id) then
    raise exception 'permission denied: not the owner of this staff account' using errcode = '42501';
  end if;
  return caller;
end
$$;

create function public.check_staff_password(p_password text) returns void
  language plpgsql immutable
as $$
begin
  if length(coalesce(p_password, '')) < 6 then
    raise exception 'Password should be at least 6 characters.' using errcode = '22023';
  end if;
end
$$;

create function public.create_staff_user(staff_email text, staff_password text, staff_permissions jsonb,
                                         staff_owner_id uuid, staff_full_name text)
  returns uuid
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  caller uuid := auth.uid();
  new_id uuid := gen_random_uuid();
  mail text := lower(trim(staff_email));
begin
  if caller is null or staff_owner_id is distinct from caller
     or exists (select 1 from public.profiles where id = caller and owner_id is not null and owner_id <> id) then
    raise exception 'permission denied: only a store owner creates staff for the own store' using errcode = '42501';
  end if;
  if mail is null or mail !~ '^[^@[:space:]]+@[^@[:space:]]+$' then
    raise exception 'Unable to validate email address: invalid format' using errcode = '22023';
  end if;
  if exists (select 1 from auth.users where lower(email) = mail) then
    raise exception 'Email exists' using errcode = '23505';
  end if;
  perform public.check_staff_password(staff_password);

  -- Token columns hold '' (not null) as the authentication service expects of rows it did not write itself.
  insert into auth.users (instance_id, id, aud, role, email, encrypted_password, email_confirmed_at,
                          raw_app_meta_data, raw_user_meta_data, confirmation_token, recovery_token,
                          email_change_token_new, email_change, created_at, updated_at)
  values ('00000000-0000-0000-0000-000000000000', new_id, 'authenticated', 'authenticated', mail,
          extensions.crypt(staff_password, extensions.gen_salt('bf', 10)), now(),
          '{"provider":"email","providers":["email"]}'::jsonb,
          jsonb_build_object('full_name', staff_full_name, 'email', mail), '', '', '', '', now(), now());
  insert into auth.identities (id, provider_id, user_id, identity_data, provider, last_sign_in_at, created_at,
                               updated_at)
  values (gen_random_uuid(), new_id::text, new_id,
          jsonb_build_object('sub', new_id::text, 'email', mail, 'email_verified', true), 'email', now(), now(),
          now());
  insert into public.profiles (id, email, full_name, role, owner_id, permissions, invoice_prefix)
  values (new_id, mail, staff_full_name, 'employee', caller, coalesce(staff_permissions, '{}'::jsonb),
          nullif(upper(trim(coalesce(staff_permissions ->> 'invoice_prefix', ''))), ''));
  return new_id;
end
$$;

create function public.update_staff_user(staff_id uuid, staff_full_name text, staff_permissions jsonb,
                                         staff_password text default null)
  returns void
  language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform public.require_staff_owner(staff_id);
  update public.profiles
    set full_name = staff_full_name, permissions = coalesce(staff_permissions, '{}'::jsonb)
    where id = staff_id;
  update auth.users
    set raw_user_meta_data = coalesce(raw_user_meta_data, '{}'::jsonb)
                             || jsonb_build_object('full_name', staff_full_name),
        updated_at = now()
    where id = staff_id;
  if staff_password is not null then
    perform public.check_staff_password(staff_password);
    update auth.users set encrypted_password = extensions.crypt(staff_password, extensions.gen_salt('bf', 10))
      where id = staff_id;
    -- A new password ends the staff member's sessions everywhere.
    delete from auth.sessions where user_id = staff_id;
  end if;
end
$$;

create function public.delete_staff_user(staff_id uuid, staff_owner_id uuid) returns void
  language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if staff_owner_id is distinct from public.require_staff_owner(staff_id) then
    raise exception 'permission denied: not the owner of this staff account' using errcode = '42501';
  end if;
  delete from auth.users where id = staff_id;
end
$$;

revoke execute on function public.require_staff_owner(uuid) from public, anon, authenticated;
revoke execute on function public.check_staff_password(text) from public, anon, authenticated;
revoke execute on function public.create_staff_user(text, text, jsonb, uuid, text) from public, anon;
revoke execute on function public.update_staff_user(uuid, text, jsonb, text) from public, anon;
revoke execute on function public.delete_staff_user(uuid, uuid) from public, anon;
grant execute on function public.create_staff_user(text, text, jsonb, uuid, text) to authenticated;
grant execute on function public.update_staff_user(uuid, text, jsonb, text) to authenticated;
grant execute on function public.delete_staff_user(uuid, uuid) to authenticated;
grant execute on function public.check_email_exists(text) to anon, authenticated;
grant execute on function public.email_for_phone(text) to anon, authenticated;
