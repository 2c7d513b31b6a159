-- A warehouse delta follows the one rule for a warehouse without a row: the new row starts from the warehouse's
-- share of the product's stock before the change plus the delta, kept within 0 .. 999999. Devices now queue a
-- warehouse's delta before its product's own (p_product_pending), so the share is read from the product's stock as
-- it stands; then no change still on its way can be counted twice, however many arrive at once. A delta sent after
-- its product's (earlier builds, and a new product that carries its stock) keeps the rule those builds rely on: a
-- product's first row starts at the product's stock, a further row at the delta.
drop function public.apply_warehouse_stock_delta(text, text, text, double precision);

create function public.apply_warehouse_stock_delta(p_operation_id text, p_warehouse_id text, p_product_id text,
                                                   p_delta double precision,
                                                   p_product_pending boolean default false)
  returns boolean
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
  start_stock double precision := p_delta;
begin
  if store is null then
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

revoke execute on function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean)
  from public, anon;
grant execute on function public.apply_warehouse_stock_delta(text, text, text, double precision, boolean)
  to authenticated;
