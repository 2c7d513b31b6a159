-- Devices send every key of a record, with null for an unknown creation time (a warehouse or transfer line made on
-- another device): a new row takes the server's now() instead of being refused, and a row's creation time, once
-- stored, is never changed by an update or upsert.
create function public.keep_created_at() returns trigger
  language plpgsql
as $$
begin
  if tg_op = 'UPDATE' then
    new.created_at := old.created_at;
  else
    new.created_at := coalesce(new.created_at, now());
  end if;
  return new;
end
$$;

do $$
declare
  t text;
begin
  foreach t in array array['categories', 'persons', 'products', 'warehouses', 'sales', 'sale_items', 'purchases',
                           'purchase_items', 'expenses', 'vault_transactions', 'warehouse_stocks', 'item_movements',
                           'stock_transfers', 'stock_transfer_items', 'profiles', 'user_devices', 'app_releases',
                           'app_notifications']
  loop
    execute format('create trigger %I before insert or update on public.%I '
                   'for each row execute function public.keep_created_at()', t || '_created_at', t);
  end loop;
end
$$;
