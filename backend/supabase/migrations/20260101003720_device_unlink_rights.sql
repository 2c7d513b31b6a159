-- Who registered each device row, set by the backend alone. A staff member may unlink only the devices they
-- registered; the owner and a platform administrator may unlink any device of the store. Rows from before name no
-- one, so only they may unlink those.
alter table public.user_devices add column registered_by uuid;

create function public.keep_device_registrant() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  -- An upsert that finds the row keeps its registrant, so signing in on a device takes no one's row over.
  new.registered_by := case when tg_op = 'INSERT' then auth.uid() else old.registered_by end;
  return new;
end
$$;

create trigger user_devices_registrant before insert or update on public.user_devices
  for each row execute function public.keep_device_registrant();

-- Restrictive: it narrows the store's own policy, which still keeps every account inside its store.
create policy user_devices_unlink on public.user_devices as restrictive for delete to authenticated
  using (not public.caller_is_staff() or public.is_platform_admin() or registered_by = (select auth.uid()));
