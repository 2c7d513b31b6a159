-- Stock travels as signed deltas, each with an operation id. A delta sent again (a lost reply, a retry) finds its
-- id already recorded in the same transaction and changes nothing.

create table public.applied_stock_operations (
  user_id uuid not null,
  operation_id text not null,
  applied_at timestamptz not null default now(),
  primary key (user_id, operation_id)
);
alter table public.applied_stock_operations enable row level security;
revoke all on public.applied_stock_operations from anon, authenticated;

create function public.claim_stock_operation(p_store uuid, p_operation_id text) returns boolean
  language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if p_store is null or p_store is distinct from public.current_store_id() then
    raise exception 'permission denied for stock operation' using errcode = '42501';
  end if;
  insert into public.applied_stock_operations (user_id, operation_id) values (p_store, p_operation_id)
    on conflict do nothing;
  return found;
end
$$;
revoke execute on function public.claim_stock_operation(uuid, text) from public, anon;

-- Returns true when the delta was applied now, false when it had been applied before or the product is unknown.
create function public.apply_product_stock_delta(p_operation_id text, p_product_id text, p_delta double precision)
  returns boolean
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
begin
  if store is null then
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

-- A warehouse without a row for the product starts from the product's stock when the product is held nowhere
-- else and stock leaves, otherwise from the delta; a new row is kept within 0 .. 999999.
create function public.apply_warehouse_stock_delta(p_operation_id text, p_warehouse_id text, p_product_id text,
                                                   p_delta double precision)
  returns boolean
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
  start_stock double precision;
  product_stock double precision;
begin
  if store is null then
    raise exception 'permission denied for function apply_warehouse_stock_delta' using errcode = '42501';
  end if;
  if not public.claim_stock_operation(store, p_operation_id) then
    return false;
  end if;
  update public.warehouse_stocks set stock = coalesce(stock, 0) + p_delta
    where warehouse_id = p_warehouse_id and product_id = p_product_id and user_id = store;
  if found then
    return true;
  end if;
  start_stock := p_delta;
  if p_delta <= 0 and not exists (select 1 from public.warehouse_stocks
                                   where product_id = p_product_id and user_id = store) then
    select stock into product_stock from public.products where id = p_product_id and user_id = store;
    if product_stock > 0 then
      start_stock := product_stock;
    end if;
  end if;
  insert into public.warehouse_stocks (user_id, warehouse_id, product_id, stock)
    values (store, p_warehouse_id, p_product_id, least(greatest(start_stock, 0), 999999))
    on conflict (warehouse_id, product_id) do update set stock = public.warehouse_stocks.stock + p_delta;
  return true;
end
$$;

revoke execute on function public.apply_product_stock_delta(text, text, double precision) from public, anon;
revoke execute on function public.apply_warehouse_stock_delta(text, text, text, double precision) from public, anon;
grant execute on function public.apply_product_stock_delta(text, text, double precision) to authenticated;
grant execute on function public.apply_warehouse_stock_delta(text, text, text, double precision) to authenticated;
