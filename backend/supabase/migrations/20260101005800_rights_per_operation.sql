-- The rights table held per operation where the earlier rules judged a whole row or a whole table:
--   * a profile's store columns and its reset stamp are the owner's: staff stamp only the store's presence, and the
--     reset stamp is written by reset_store_data alone, which also logs the groups it erased (store_resets), so a
--     device drops only those;
--   * nobody hard-deletes the store's business rows through the API: the program archives them (is_deleted), and a
--     deleted sale would take its vault rows' story with it; the reset procedure keeps its own deletes;
--   * a stock change of an invoice (sale, purchase, their returns and cancellations) names its invoice, which must be
--     the store's and hold the product; a staff member's change of that kind without one is refused;
--   * without "inventory", a purchases clerk creates products without stock and changes only what a purchase sets
--     (sale price, cost, category, unit, barcode, supplier) on a product one of the store's purchases names; a
--     product's own stock, its other prices and its name are "inventory";
--   * device rows: staff record a sign-in (a new device's row, the sign-in time of any row); renaming, re-prefixing
--     and unlinking are the owner's.

-- Which profile columns are the owner's to write: the store's face, the staff rules, the reset stamp.
create function public.is_owner_profile_column(p_column text) returns boolean
  language sql immutable
as $$
  select p_column in ('shop_name', 'address', 'tax_number', 'cr_number', 'tax_enabled', 'cr_enabled', 'logo_url',
                      'permissions', 'invoice_prefix', 'last_data_reset')
$$;

-- The columns whose value differs between two versions of a row.
create function public.changed_columns(p_old jsonb, p_new jsonb) returns text[]
  language sql immutable
as $$
  select coalesce(array_agg(key order by key), array[]::text[])
    from jsonb_each(p_new) n(key, value)
   where p_old -> key is distinct from value
$$;

create or replace function public.guard_profile_change() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
declare
  caller uuid := auth.uid();
  changed text[];
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.id is distinct from caller or coalesce(nullif(trim(new.role), ''), 'user') <> 'user'
       or (new.owner_id is not null and new.owner_id <> new.id) or new.last_data_reset is not null then
      raise exception 'new row violates row-level security policy for table "profiles"' using errcode = '42501';
    end if;
    new.role := 'user';
    return new;
  end if;
  if new.id is distinct from old.id or new.role is distinct from old.role
     or new.owner_id is distinct from old.owner_id or new.email is distinct from old.email then
    raise exception 'permission denied to change the account of profile %', old.id using errcode = '42501';
  end if;
  changed := array_remove(public.changed_columns(to_jsonb(old), to_jsonb(new)), 'updated_at');
  if 'last_data_reset' = any (changed) then
    raise exception 'permission denied: the data reset stamps profile % itself', old.id using errcode = '42501',
      hint = 'Call reset_store_data.';
  end if;
  if old.id = caller then
    -- A staff member keeps its own name, phone, presence and notifications; the rest is the owner's.
    if old.owner_id is not null and old.owner_id <> old.id
       and exists (select 1 from unnest(changed) c where public.is_owner_profile_column(c)) then
      raise exception 'permission denied to change the store columns of profile %', old.id using errcode = '42501',
        hint = 'The store owner sets them.';
    end if;
  elsif old.owner_id = caller then
    null; -- the owner edits a staff member's name, permissions and invoice prefix
  elsif changed <> array[]::text[] and changed <> array['last_active_at'] then
    -- Staff stamp their store's presence, nothing else of the owner's row.
    raise exception 'permission denied to change profile %', old.id using errcode = '42501',
      hint = 'The store owner edits the store profile.';
  end if;
  return new;
end
$$;

-- One row per reset, with the groups it erased: a device that was away through several resets drops what any of
-- them erased, and keeps (and sends) the rest.
create table public.store_resets (
  id bigint generated always as identity primary key,
  user_id uuid not null,
  reset_at timestamptz not null,
  persons boolean not null,
  products boolean not null,
  transactions boolean not null
);
create index store_resets_user_id_reset_at_idx on public.store_resets (user_id, reset_at);
alter table public.store_resets enable row level security;
revoke all on public.store_resets from anon, authenticated;
grant select on public.store_resets to authenticated;
create policy store_resets_read on public.store_resets for select to authenticated
  using (user_id = (select public.current_store_id()));

-- As before, now with the table owner's rights: the stamp and the log are written here only, and every statement
-- keeps to the owner's store by its id.
drop function public.reset_store_data(boolean, boolean, boolean);

create function public.reset_store_data(p_persons boolean, p_products boolean, p_transactions boolean)
  returns timestamptz
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  store uuid := auth.uid();
  stamp timestamptz := now();
begin
  if store is null or exists (select 1 from public.profiles where id = store and owner_id is not null and owner_id <> id)
  then
    raise exception 'حذف بيانات المتجر متاح لصاحب المتجر فقط' using errcode = '42501';
  end if;

  if p_transactions then
    update public.sale_items set is_deleted = true where user_id = store and not is_deleted;
    update public.sales set is_deleted = true where user_id = store and not is_deleted;
    update public.purchase_items set is_deleted = true where user_id = store and not is_deleted;
    update public.purchases set is_deleted = true where user_id = store and not is_deleted;
    update public.expenses set is_deleted = true where user_id = store and not is_deleted;
    update public.vault_transactions set is_deleted = true where user_id = store and not is_deleted;
    delete from public.item_movements where user_id = store;
  end if;
  if p_products then
    delete from public.warehouse_stocks where user_id = store;
    update public.products set is_deleted = true where user_id = store and not is_deleted;
    update public.categories set is_deleted = true where user_id = store and not is_deleted;
    update public.warehouses set is_deleted = true where user_id = store and not is_default and not is_deleted;
  end if;
  if p_persons then
    update public.persons set is_deleted = true where user_id = store and not is_deleted;
  elsif p_transactions then
    -- With the ledger gone, each customer and supplier owes what they owed at the start.
    update public.persons set balance = opening_balance
      where user_id = store and not is_deleted and balance is distinct from opening_balance;
  end if;

  insert into public.store_resets (user_id, reset_at, persons, products, transactions)
    values (store, stamp, coalesce(p_persons, false), coalesce(p_products, false), coalesce(p_transactions, false));
  update public.profiles set last_data_reset = stamp where id = store;
  return stamp;
end
$$;

revoke execute on function public.reset_store_data(boolean, boolean, boolean) from public, anon;
grant execute on function public.reset_store_data(boolean, boolean, boolean) to authenticated;

do $$
declare
  t text;
begin
  foreach t in array array['categories', 'persons', 'products', 'warehouses', 'sales', 'sale_items', 'purchases',
                           'purchase_items', 'expenses', 'vault_transactions', 'warehouse_stocks', 'item_movements',
                           'stock_transfers', 'stock_transfer_items']
  loop
    execute format('revoke delete, truncate on public.%I from authenticated', t);
  end loop;
end
$$;

-- A stock change of an invoice's kind is refused unless the invoice it names is the store's and holds the product
-- (a line of it, returned or removed by an edit included). Staff must name one; an owner's change that names one is
-- held to it as well.
create function public.check_invoice_stock_change(p_store uuid, p_kind text, p_product_id text, p_invoice_id text)
  returns void
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  invoice_kind text := case when p_kind in ('sale', 'sale_return', 'sale_delete') then 'sale'
                            when p_kind in ('purchase', 'purchase_return', 'purchase_delete') then 'purchase' end;
begin
  if invoice_kind is null or (p_invoice_id is null and not public.caller_is_staff()) then
    return;
  end if;
  if invoice_kind = 'sale' and exists (
       select 1 from public.sales s join public.sale_items i on i.sale_id = s.id and i.user_id = s.user_id
        where s.id = p_invoice_id and s.user_id = p_store and i.product_id = p_product_id) then
    return;
  end if;
  if invoice_kind = 'purchase' and exists (
       select 1 from public.purchases b join public.purchase_items i on i.purchase_id = b.id and i.user_id = b.user_id
        where b.id = p_invoice_id and b.user_id = p_store and i.product_id = p_product_id) then
    return;
  end if;
  raise exception 'permission denied: a % stock change names no invoice of the store holding product %', p_kind,
    p_product_id using errcode = '42501', hint = 'The invoice and its lines are sent before its stock changes.';
end
$$;

drop function public.apply_product_stock_delta(text, text, double precision, text);

create function public.apply_product_stock_delta(p_operation_id text, p_product_id text, p_delta double precision,
                                                 p_kind text default null, p_invoice_id text default null)
  returns boolean
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
begin
  if store is null or not public.caller_holds(public.stock_change_rights(p_kind)) then
    raise exception 'permission denied for function apply_product_stock_delta' using errcode = '42501';
  end if;
  perform public.check_invoice_stock_change(store, p_kind, p_product_id, p_invoice_id);
  perform 1 from public.products where id = p_product_id and user_id = store for update;
  if not found then
    return false;
  end if;
  if not public.claim_stock_operation(store, p_operation_id) then
    return false;
  end if;
  update public.products set stock = coalesce(stock, 0) + p_delta where id = p_product_id and user_id = store;
  return true;
end
$$;

drop function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean, text);

create function public.apply_warehouse_stock_delta(p_operation_id text, p_warehouse_id text, p_product_id text,
                                                   p_delta double precision,
                                                   p_product_pending boolean default false,
                                                   p_kind text default null, p_invoice_id text default null)
  returns boolean
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
  start_stock double precision := p_delta;
begin
  if store is null or not public.caller_holds(public.stock_change_rights(p_kind)) then
    raise exception 'permission denied for function apply_warehouse_stock_delta' using errcode = '42501';
  end if;
  perform public.check_invoice_stock_change(store, p_kind, p_product_id, p_invoice_id);
  if not public.claim_stock_operation(store, p_operation_id) then
    return false;
  end if;
  update public.warehouse_stocks set stock = least(greatest(coalesce(stock, 0) + p_delta, 0), 999999)
    where warehouse_id = p_warehouse_id and product_id = p_product_id and user_id = store;
  if found then
    return true;
  end if;
  if p_product_pending then
    start_stock := public.warehouse_share(store, p_warehouse_id, p_product_id) + p_delta;
  elsif not exists (select 1 from public.warehouse_stocks where product_id = p_product_id and user_id = store) then
    select stock into start_stock from public.products where id = p_product_id and user_id = store;
    start_stock := coalesce(start_stock, p_delta);
  end if;
  insert into public.warehouse_stocks (user_id, warehouse_id, product_id, stock)
    values (store, p_warehouse_id, p_product_id, least(greatest(start_stock, 0), 999999))
    on conflict (warehouse_id, product_id)
    do update set stock = least(greatest(coalesce(public.warehouse_stocks.stock, 0) + p_delta, 0), 999999);
  return true;
end
$$;

-- What a purchase writes on a product (new_invoice's productAfterPurchaseLine and the purchase edit).
create function public.is_purchase_product_column(p_column text) returns boolean
  language sql immutable
as $$
  select p_column in ('price', 'cost_price', 'category', 'unit', 'barcode', 'supplier_id', 'updated_at', 'created_at')
$$;

-- A staff member without "inventory" (guard_staff_rights lets only "purchases" through to here) creates a product
-- without stock, and changes only what a purchase sets, on a product a purchase of the store names.
create function public.guard_product_change() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
begin
  if current_user not in ('anon', 'authenticated') or not public.caller_is_staff()
     or public.caller_holds(array['inventory']) then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if coalesce(new.stock, 0) <> 0 then
      raise exception 'permission denied: a product''s stock is set by its stock changes' using errcode = '42501',
        hint = 'Stock is counted with the right "inventory".';
    end if;
    return new;
  end if;
  if exists (select 1 from unnest(public.changed_columns(to_jsonb(old), to_jsonb(new))) c
              where not public.is_purchase_product_column(c))
     or not exists (select 1 from public.purchase_items
                     where user_id = old.user_id and product_id = old.id) then
    raise exception 'permission denied: the staff account may change only what a purchase sets on product %', old.id
      using errcode = '42501', hint = 'The store owner grants the right "inventory" in the staff screen.';
  end if;
  return new;
end
$$;

create trigger products_purchase_columns before insert or update on public.products
  for each row execute function public.guard_product_change();

-- Staff record sign-ins only: any other change of a device row, their own rows included, and its removal are the
-- owner's (and a platform administrator's). The store's own policy keeps everyone inside their store.
create or replace function public.guard_device_change() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
declare
  -- The registrant is kept by its own trigger, the time stamps by the backend.
  kept constant text[] := array['last_login', 'updated_at', 'registered_by'];
begin
  if current_user not in ('anon', 'authenticated') or not public.caller_is_staff() or public.is_platform_admin() then
    return coalesce(new, old);
  end if;
  if tg_op = 'UPDATE' and to_jsonb(new) - kept is not distinct from to_jsonb(old) - kept then
    return new;
  end if;
  raise exception 'permission denied: the staff account may record only a sign-in on a device'
    using errcode = '42501', hint = 'The store owner changes and unlinks the store''s devices.';
end
$$;

drop trigger user_devices_staff_rights on public.user_devices;
create trigger user_devices_staff_rights before update or delete on public.user_devices
  for each row execute function public.guard_device_change();
-- The trigger refuses a staff member's removal with the standard error instead of finding no row.
drop policy user_devices_unlink on public.user_devices;

revoke execute on function public.check_invoice_stock_change(uuid, text, text, text) from public, anon, authenticated;
revoke execute on function public.apply_product_stock_delta(text, text, double precision, text, text)
  from public, anon;
revoke execute on function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean, text, text)
  from public, anon;
grant execute on function public.apply_product_stock_delta(text, text, double precision, text, text) to authenticated;
grant execute on function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean, text, text)
  to authenticated;
