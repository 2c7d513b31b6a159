-- Row-level security: a store sees and writes only its own rows; staff work in their owner's store. The anonymous
-- role reads nothing here except the published releases; sign-in by phone goes through public.email_for_phone.

do $$
declare
  t text;
begin
  foreach t in array array['categories', 'persons', 'products', 'warehouses', 'sales', 'sale_items', 'purchases',
                           'purchase_items', 'expenses', 'vault_transactions', 'warehouse_stocks', 'item_movements',
                           'stock_transfers', 'stock_transfer_items', 'user_devices']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('revoke all on public.%I from anon', t);
    execute format('create policy store_rows on public.%I for all to authenticated '
                   'using (user_id = (select public.current_store_id())) '
                   'with check (user_id = (select public.current_store_id()))', t);
  end loop;
end
$$;

alter table public.profiles enable row level security;
revoke all on public.profiles from anon;
create policy profiles_read on public.profiles for select to authenticated
  using (id = (select auth.uid())
         or id = (select public.current_store_id())
         or owner_id = (select public.current_store_id()));
create policy profiles_create_own on public.profiles for insert to authenticated
  with check (id = (select auth.uid()));
create policy profiles_update on public.profiles for update to authenticated
  using (id = (select auth.uid())
         or id = (select public.current_store_id())
         or owner_id = (select auth.uid()))
  with check (id = (select auth.uid())
              or id = (select public.current_store_id())
              or owner_id = (select auth.uid()));

-- The latest-release row of system_settings is readable by every store; only the platform operator writes it,
-- so no store can publish a download link to the others.
alter table public.system_settings enable row level security;
revoke all on public.system_settings from anon;
create policy store_settings_read on public.system_settings for select to authenticated
  using (user_id = (select public.current_store_id()) or key = 'app_latest_release');
create policy store_settings_write on public.system_settings for insert to authenticated
  with check (user_id = (select public.current_store_id())
              and (key <> 'app_latest_release' or (select public.is_platform_admin())));
create policy store_settings_update on public.system_settings for update to authenticated
  using (user_id = (select public.current_store_id()))
  with check (user_id = (select public.current_store_id())
              and (key <> 'app_latest_release' or (select public.is_platform_admin())));
create policy store_settings_delete on public.system_settings for delete to authenticated
  using (user_id = (select public.current_store_id()));

alter table public.app_releases enable row level security;
revoke insert, update, delete, truncate on public.app_releases from anon;
create policy releases_read on public.app_releases for select to anon, authenticated using (true);
create policy releases_admin on public.app_releases for all to authenticated
  using ((select public.is_platform_admin())) with check ((select public.is_platform_admin()));

alter table public.app_notifications enable row level security;
revoke all on public.app_notifications from anon;
create policy notifications_read on public.app_notifications for select to authenticated
  using (coalesce(target_user_id, '') = ''
         or target_user_id = (select auth.uid())::text
         or target_user_id = (select public.current_store_id())::text
         or (select public.is_platform_admin()));
create policy notifications_admin on public.app_notifications for all to authenticated
  using ((select public.is_platform_admin())) with check ((select public.is_platform_admin()));

revoke execute on function public.current_store_id() from public, anon;
grant execute on function public.current_store_id() to authenticated, service_role;
