-- A staff member changes only the device rows they registered. On any other row of the store (another member's, the
-- owner's, or one from before that names no one) the one change allowed is the sign-in a device records on its own
-- row: a cashier signing in on a till someone else registered keeps that till's row as it is, its name, prefix and
-- identity included. The owner and a platform administrator change any device of the store; the store's own policy
-- keeps everyone inside their store, and deleting stays as user_devices_unlink allows it.
create function public.guard_device_change() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
declare
  -- The registrant is kept by its own trigger, the time stamps by the backend.
  kept constant text[] := array['last_login', 'updated_at', 'registered_by'];
begin
  if current_user not in ('anon', 'authenticated') or not public.caller_is_staff() or public.is_platform_admin()
     or old.registered_by = auth.uid() then
    return new;
  end if;
  if to_jsonb(new) - kept is not distinct from to_jsonb(old) - kept then
    return new;
  end if;
  raise exception 'permission denied: the staff account may change only the devices it registered'
    using errcode = '42501', hint = 'The store owner changes the store''s other devices.';
end
$$;

create trigger user_devices_staff_rights before update on public.user_devices
  for each row execute function public.guard_device_change();
