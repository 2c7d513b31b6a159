-- A store's row points only at rows of its own store. The ids are texts the devices make, so without this a store
-- that learns another's ids could name them: take another store's (warehouse_id, product_id) pair so that store's
-- stock deltas and inserts fail, or hang a transfer on another store's warehouse so it can never be removed.
-- A reference to an id that no store holds (yet) is left alone: devices may push a line before its product.

-- True when a row of `p_table` with this id exists and belongs to a store other than `p_store`. It runs with the
-- definer's rights, since the caller cannot see other stores' rows to tell.
create function public.belongs_to_other_store(p_table text, p_id text, p_store uuid) returns boolean
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  case p_table
    when 'warehouses' then
      return exists (select 1 from public.warehouses where id = p_id and user_id <> p_store);
    when 'products' then
      return exists (select 1 from public.products where id = p_id and user_id <> p_store);
    when 'persons' then
      return exists (select 1 from public.persons where id = p_id and user_id <> p_store);
    when 'sales' then
      return exists (select 1 from public.sales where id = p_id and user_id <> p_store);
    when 'purchases' then
      return exists (select 1 from public.purchases where id = p_id and user_id <> p_store);
    when 'stock_transfers' then
      return exists (select 1 from public.stock_transfers where id = p_id and user_id <> p_store);
    when 'profiles' then
      -- A profile belongs to its owner's store, a staff member's to the owner who made it.
      return exists (select 1 from public.profiles where id = p_id::uuid and coalesce(owner_id, id) <> p_store);
  end case;
end
$$;
revoke execute on function public.belongs_to_other_store(text, text, uuid) from public, anon, authenticated;

-- The trigger's arguments are pairs: a column of the row and the table its value names.
create function public.check_own_store_references() returns trigger
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  new_row jsonb := to_jsonb(new);
  old_row jsonb := case when tg_op = 'UPDATE' then to_jsonb(old) end;
  column_name text;
  reference text;
  i integer := 0;
begin
  while i < tg_nargs loop
    column_name := tg_argv[i];
    reference := new_row ->> column_name;
    -- An unchanged reference of an unchanged store was checked when it was written.
    if reference is not null and reference <> ''
       and (old_row is null or old_row ->> column_name is distinct from reference
            or old_row ->> 'user_id' is distinct from new_row ->> 'user_id')
       and public.belongs_to_other_store(tg_argv[i + 1], reference, (new_row ->> 'user_id')::uuid) then
      raise exception 'row of table "%" names % % of another store', tg_table_name, tg_argv[i + 1], reference
        using errcode = '42501';
    end if;
    i := i + 2;
  end loop;
  return new;
end
$$;

create trigger products_own_store_references before insert or update on public.products
  for each row execute function public.check_own_store_references('supplier_id', 'persons', 'created_by', 'profiles');
create trigger sales_own_store_references before insert or update on public.sales
  for each row execute function public.check_own_store_references(
    'customer_id', 'persons', 'warehouse_id', 'warehouses', 'created_by', 'profiles');
create trigger sale_items_own_store_references before insert or update on public.sale_items
  for each row execute function public.check_own_store_references(
    'sale_id', 'sales', 'product_id', 'products', 'warehouse_id', 'warehouses');
create trigger purchases_own_store_references before insert or update on public.purchases
  for each row execute function public.check_own_store_references(
    'supplier_id', 'persons', 'warehouse_id', 'warehouses', 'created_by', 'profiles');
create trigger purchase_items_own_store_references before insert or update on public.purchase_items
  for each row execute function public.check_own_store_references('purchase_id', 'purchases', 'product_id', 'products');
create trigger expenses_own_store_references before insert or update on public.expenses
  for each row execute function public.check_own_store_references('created_by', 'profiles');
create trigger vault_transactions_own_store_references before insert or update on public.vault_transactions
  for each row execute function public.check_own_store_references('person_id', 'persons', 'created_by', 'profiles');
create trigger warehouse_stocks_own_store_references before insert or update on public.warehouse_stocks
  for each row execute function public.check_own_store_references(
    'warehouse_id', 'warehouses', 'product_id', 'products');
create trigger item_movements_own_store_references before insert or update on public.item_movements
  for each row execute function public.check_own_store_references(
    'product_id', 'products', 'warehouse_id', 'warehouses');
create trigger stock_transfers_own_store_references before insert or update on public.stock_transfers
  for each row execute function public.check_own_store_references(
    'from_warehouse_id', 'warehouses', 'to_warehouse_id', 'warehouses', 'created_by', 'profiles');
create trigger stock_transfer_items_own_store_references before insert or update on public.stock_transfer_items
  for each row execute function public.check_own_store_references(
    'transfer_id', 'stock_transfers', 'product_id', 'products');

-- Warehouse rows that already name another store's warehouse or product hold that store's pair; they were never a
-- store's own stock and go, so the owner's deltas work again.
delete from public.warehouse_stocks s
 where exists (select 1 from public.warehouses w where w.id = s.warehouse_id and w.user_id <> s.user_id)
    or exists (select 1 from public.products p where p.id = s.product_id and p.user_id <> s.user_id);
