-- A push sends its stock deltas in batches: one call applies many, each exactly as its own procedure would (once by
-- its operation id, the caller's rights and the invoice checked, the warehouse-share rule kept), in the order given,
-- so each product's deltas keep their queue order. A delta refused leaves the others applied; the answer says, for
-- each delta in order, "applied", "repeated" (applied before), "no_product" (the product is not on the backend yet)
-- or "refused" with the error's code and message. The single-delta procedures stay for older builds.
--
-- Each element: {"id", "product_id", "delta", "warehouse_id" (a warehouse row's delta), "product_pending", "kind",
-- "invoice_id"}. The procedure runs with the caller's rights: the procedures it calls check them.
create function public.apply_stock_deltas(p_deltas jsonb) returns jsonb
  language plpgsql set search_path = public, pg_temp
as $$
declare
  delta jsonb;
  applied boolean;
  state text;
  answers jsonb[] := '{}';
begin
  if jsonb_typeof(p_deltas) is distinct from 'array' then
    raise exception 'the stock deltas are not an array' using errcode = '22023';
  end if;
  for delta in select value from jsonb_array_elements(p_deltas) with ordinality as d(value, position)
               order by position loop
    begin
      if delta->>'warehouse_id' is null then
        applied := public.apply_product_stock_delta(delta->>'id', delta->>'product_id',
                                                    (delta->>'delta')::double precision, delta->>'kind',
                                                    delta->>'invoice_id');
        -- The product procedure answers false both for a repeat and for a product the store does not hold.
        state := case
          when applied then 'applied'
          when exists (select 1 from public.products
                        where id = delta->>'product_id' and user_id = public.current_store_id()) then 'repeated'
          else 'no_product' end;
      else
        applied := public.apply_warehouse_stock_delta(delta->>'id', delta->>'warehouse_id', delta->>'product_id',
                                                      (delta->>'delta')::double precision,
                                                      coalesce((delta->>'product_pending')::boolean, false),
                                                      delta->>'kind', delta->>'invoice_id');
        state := case when applied then 'applied' else 'repeated' end;
      end if;
      answers := answers || jsonb_build_object('id', delta->>'id', 'state', state);
    exception when others then
      answers := answers || jsonb_build_object('id', delta->>'id', 'state', 'refused', 'code', sqlstate,
                                               'message', sqlerrm);
    end;
  end loop;
  return to_jsonb(answers);
end
$$;

revoke execute on function public.apply_stock_deltas(jsonb) from public, anon;
grant execute on function public.apply_stock_deltas(jsonb) to authenticated;
