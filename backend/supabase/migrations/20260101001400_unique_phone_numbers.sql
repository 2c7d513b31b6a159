-- A phone number signs in to one account only. Without this, any account could write another store's number into
-- its own profile, and the lookup, finding two holders, would no longer answer for either. The number is compared
-- by its digits, as the lookup compares it; numbers too short to sign in with are not checked.

create function public.phone_digits(p_phone text) returns text
  language sql immutable
as $$
  select regexp_replace(coalesce(p_phone, ''), '[^0-9]', '', 'g')
$$;
create index profiles_phone_digits_idx on public.profiles (public.phone_digits(phone));

-- Runs with the definer's rights, since another store's holder is hidden from the caller; the lock on the number
-- keeps two accounts from taking it at the same moment.
create function public.guard_profile_phone() returns trigger
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  digits text := public.phone_digits(new.phone);
begin
  if length(digits) < 9 or (tg_op = 'UPDATE' and digits = public.phone_digits(old.phone)) then
    return new;
  end if;
  perform pg_advisory_xact_lock(hashtext('profile_phone:' || digits));
  if exists (select 1 from public.profiles where public.phone_digits(phone) = digits and id <> new.id) then
    raise exception 'duplicate key value violates unique constraint "profiles_phone_digits_key"'
      using errcode = '23505', detail = 'The phone number belongs to another account.';
  end if;
  return new;
end
$$;
create trigger profiles_phone before insert or update of phone on public.profiles
  for each row execute function public.guard_profile_phone();

-- The lookup reads the same digits through the index; numbers shared from before stay unanswered.
create or replace function public.email_for_phone(p_phone text) returns text
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  digits text := public.phone_digits(p_phone);
  found_email text;
  matches integer;
begin
  if length(digits) < 9 then
    return null;
  end if;
  select min(email), count(*) into found_email, matches from public.profiles where public.phone_digits(phone) = digits;
  if matches <> 1 then
    return null;
  end if;
  return found_email;
end
$$;
