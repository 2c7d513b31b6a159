-- A warehouse row follows the device's rule: a product's first row in any warehouse starts at the product's stock
-- after the change (the product's delta is sent before its warehouse's), a row in a further warehouse starts at the
-- delta, and every row stays within 0 .. 999999.
create or replace function public.apply_warehouse_stock_delta(p_operation_id text, p_warehouse_id text,
                                                              p_product_id text, p_delta double precision)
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
  if not exists (select 1 from public.warehouse_stocks where product_id = p_product_id and user_id = store) then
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
