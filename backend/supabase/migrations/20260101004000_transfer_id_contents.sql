-- A transfer's id names one transfer: sent again with the same contents (a retry after a lost answer) it changes
-- nothing more and answers as before; sent with other contents (another target, other lines or notes) it is
-- refused, so a device never takes an answer about an earlier transfer for the one it sent. The work itself stays
-- in the procedure of before, now apply_stock_transfer, which this one calls after the check.
alter function public.create_stock_transfer(jsonb, jsonb) rename to apply_stock_transfer;

create function public.create_stock_transfer(p_transfer jsonb, p_items jsonb) returns jsonb
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
  stored public.stock_transfers;
begin
  select * into stored from public.stock_transfers where id = p_transfer ->> 'id' and user_id = store;
  if found and jsonb_typeof(p_items) = 'array' then
    if stored.from_warehouse_id is distinct from p_transfer ->> 'from_warehouse_id'
       or stored.to_warehouse_id is distinct from p_transfer ->> 'to_warehouse_id'
       or coalesce(stored.notes, '') <> coalesce(p_transfer ->> 'notes', '')
       or (select coalesce(jsonb_agg(jsonb_build_array(i.product_id, i.quantity::double precision)
                                     order by i.product_id, i.quantity), '[]'::jsonb)
             from public.stock_transfer_items i
             where i.transfer_id = stored.id and i.user_id = store)
          is distinct from
          (select coalesce(jsonb_agg(jsonb_build_array(e.value ->> 'product_id',
                                                       (e.value ->> 'quantity')::double precision)
                                     order by e.value ->> 'product_id', (e.value ->> 'quantity')::double precision),
                           '[]'::jsonb)
             from jsonb_array_elements(p_items) e) then
      raise exception 'رقم التحويل مستخدم لتحويل آخر، أعد المحاولة' using errcode = '23505';
    end if;
  end if;
  return public.apply_stock_transfer(p_transfer, p_items);
end
$$;

revoke execute on function public.create_stock_transfer(jsonb, jsonb) from public, anon;
grant execute on function public.create_stock_transfer(jsonb, jsonb) to authenticated;
