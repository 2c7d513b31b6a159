-- Staff rights, enforced per operation. Row-level security keeps every account inside its store; on top of it a
-- staff member may write a row only when the permission its operation needs is exactly true in the member's
-- profile, by one table shared with the devices:
--   sales      a sale and its lines, its stock movements, a customer added or changed, the vault rows of type
--              sale, sale_return and a customer's payment
--   purchases  a purchase and its lines, its movements, a supplier added or changed, the vault rows of type purchase,
--              purchase_return and a supplier's payment, and the products and categories a purchase adds or prices
--   inventory  products and product categories, warehouses and their stock rows, transfers, other stock movements
--   expenses   expenses, expense categories and the vault rows of type expense and expense_reversal
--   vault      every other vault row, archiving a ledger row that no invoice owns, archiving a customer or supplier
--   settings   the store's shared settings, except the display preferences, which anyone of the store may save
-- Owners and platform administrators hold every right. Stock deltas go through their procedures, which check the
-- right by the change's kind.

-- Whether the caller is a staff member (a profile that names another account as its owner).
create function public.caller_is_staff() returns boolean
  language sql stable security definer set search_path = public, pg_temp
as $$
  select exists (select 1 from public.profiles where id = auth.uid() and owner_id is not null and owner_id <> id)
$$;

-- Whether the caller holds one of `p_rights`; null asks for no right, an empty list for the owner's.
create function public.caller_holds(p_rights text[]) returns boolean
  language sql stable security definer set search_path = public, pg_temp
as $$
  select p_rights is null
      or not public.caller_is_staff()
      or public.is_platform_admin()
      or exists (select 1 from public.profiles p, unnest(p_rights) r
                  where p.id = auth.uid() and p.permissions -> r = 'true'::jsonb)
$$;

-- The preferences of how one device shows things; they travel with the store's settings but change no business rule.
create function public.is_display_preference(p_key text) returns boolean
  language sql immutable
as $$
  select p_key in ('is24Hour', 'summaryPeriod', 'posSortOption', 'posLayoutMode', 'isFloatingCalculatorEnabled',
                   'showDeletedTransactions', 'isFirstRun')
$$;

-- The rights of a stock change by its kind; a change of no stated kind (devices that do not name it) needs one of
-- the three rights that move stock.
create function public.stock_change_rights(p_kind text) returns text[]
  language sql immutable
as $$
  select case
    when p_kind is null then array['sales', 'purchases', 'inventory']
    when p_kind in ('sale', 'sale_return') then array['sales']
    when p_kind in ('purchase', 'purchase_return') then array['purchases']
    else array['inventory']
  end
$$;

-- The rights any of which lets a staff member write `p_row` of `p_table`; `p_archive` when the write archives it.
-- Runs with the definer's rights to read the person a payment names.
create function public.staff_rights_of(p_table text, p_row jsonb, p_archive boolean) returns text[]
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  kind text := p_row ->> 'type';
  person_type text;
begin
  case p_table
    when 'sales', 'sale_items' then
      return array['sales'];
    when 'purchases', 'purchase_items' then
      return array['purchases'];
    when 'expenses' then
      return array['expenses'];
    when 'warehouses', 'warehouse_stocks', 'stock_transfers', 'stock_transfer_items' then
      return array['inventory'];
    when 'categories' then
      if kind = 'expense' then
        return array['expenses'];
      end if;
      return case when p_archive then array['inventory'] else array['inventory', 'purchases'] end;
    when 'products' then
      return case when p_archive then array['inventory'] else array['inventory', 'purchases'] end;
    when 'persons' then
      if p_archive then
        return array['vault'];
      end if;
      return case when kind = 'supplier' then array['purchases'] else array['sales'] end;
    when 'item_movements' then
      return public.stock_change_rights(coalesce(kind, 'adjustment'));
    when 'vault_transactions' then
      if kind in ('expense', 'expense_reversal') then
        return array['expenses'];
      end if;
      -- A row an invoice owns changes only with its invoice; any other row is archived from the vault.
      if p_archive and coalesce(p_row ->> 'invoice_id', '') = '' then
        return array['vault'];
      end if;
      if kind in ('sale', 'sale_return') then
        return array['sales'];
      end if;
      if kind in ('purchase', 'purchase_return') then
        return array['purchases'];
      end if;
      if kind = 'payment' then
        select type into person_type from public.persons
          where id = p_row ->> 'person_id' and user_id = public.current_store_id();
        if person_type = 'customer' then
          return array['sales'];
        elsif person_type = 'supplier' then
          return array['purchases'];
        end if;
      end if;
      return array['vault'];
    when 'system_settings' then
      return case when public.is_display_preference(p_row ->> 'key') then null else array['settings'] end;
    else
      return array[]::text[];
  end case;
end
$$;

-- Refuses a staff member's write that the member's rights do not cover. A write that changes nothing but its time
-- stamps (an upsert sent again after a lost reply) passes; a change of kind needs the rights of both kinds. The
-- procedures that run as the table owner (stock deltas, staff accounts) are judged by themselves.
create function public.guard_staff_rights() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
declare
  old_row jsonb := case when tg_op <> 'INSERT' then to_jsonb(old) end;
  new_row jsonb := case when tg_op <> 'DELETE' then to_jsonb(new) end;
  archive boolean;
begin
  if current_user not in ('anon', 'authenticated') or not public.caller_is_staff() then
    return coalesce(new, old);
  end if;
  if tg_op = 'UPDATE'
     and new_row - 'updated_at' - 'created_at' is not distinct from old_row - 'updated_at' - 'created_at' then
    return new;
  end if;
  archive := tg_op = 'DELETE'
             or (coalesce((new_row ->> 'is_deleted')::boolean, false)
                 and not coalesce((old_row ->> 'is_deleted')::boolean, false));
  if (old_row is not null and not public.caller_holds(public.staff_rights_of(tg_table_name, old_row, archive)))
     or (new_row is not null and not public.caller_holds(public.staff_rights_of(tg_table_name, new_row, archive)))
  then
    raise exception 'permission denied: the staff account may not change this row of table "%"', tg_table_name
      using errcode = '42501', hint = 'The store owner grants the right in the staff screen.';
  end if;
  return coalesce(new, old);
end
$$;

do $$
declare
  t text;
begin
  foreach t in array array['categories', 'persons', 'products', 'warehouses', 'sales', 'sale_items', 'purchases',
                           'purchase_items', 'expenses', 'vault_transactions', 'warehouse_stocks', 'item_movements',
                           'stock_transfers', 'stock_transfer_items', 'system_settings']
  loop
    execute format('create trigger %I before insert or update or delete on public.%I '
                   'for each row execute function public.guard_staff_rights()', t || '_staff_rights', t);
  end loop;
end
$$;

-- The stock delta procedures take the change's kind and check its right themselves. They run as the table owner, so
-- a sale's delta moves a product's stock without the right to edit products; they already keep to the caller's
-- store by its id, and the claim of the operation is unchanged.
drop function public.apply_product_stock_delta(text, text, double precision);

create function public.apply_product_stock_delta(p_operation_id text, p_product_id text, p_delta double precision,
                                                 p_kind text default null)
  returns boolean
  language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
begin
  if store is null or not public.caller_holds(public.stock_change_rights(p_kind)) then
    raise exception 'permission denied for function apply_product_stock_delta' using errcode = '42501';
  end if;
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

drop function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean);

create function public.apply_warehouse_stock_delta(p_operation_id text, p_warehouse_id text, p_product_id text,
                                                   p_delta double precision,
                                                   p_product_pending boolean default false,
                                                   p_kind text default null)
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

revoke execute on function public.caller_is_staff() from public, anon;
revoke execute on function public.caller_holds(text[]) from public, anon;
revoke execute on function public.staff_rights_of(text, jsonb, boolean) from public, anon;
revoke execute on function public.apply_product_stock_delta(text, text, double precision, text) from public, anon;
revoke execute on function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean, text)
  from public, anon;
grant execute on function public.caller_is_staff() to authenticated;
grant execute on function public.caller_holds(text[]) to authenticated;
-- The guard runs as the writer, so the writer reads the rights of the row.
grant execute on function public.staff_rights_of(text, jsonb, boolean) to authenticated;
grant execute on function public.apply_product_stock_delta(text, text, double precision, text) to authenticated;
grant execute on function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean, text)
  to authenticated;
