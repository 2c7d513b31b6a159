-- A stock transfer in one transaction: the transfer, its items, both stock rows of every item and the two movement
-- rows, or nothing at all. The device names the transfer and the movements, so a transfer sent twice (a lost
-- reply) finds its own rows and changes nothing more.
--
-- p_transfer: {"id", "from_warehouse_id", "to_warehouse_id", "date", "status", "notes", "sync_id"}
-- p_items:    [{"product_id", "quantity", "outgoing_movement_id", "incoming_movement_id"}, ...]
-- Returns {"transfer": row, "movements": [outgoing, incoming, ...], "stocks": [the items' rows in both warehouses]}.
create function public.create_stock_transfer(p_transfer jsonb, p_items jsonb) returns jsonb
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
  source text := p_transfer ->> 'from_warehouse_id';
  target text := p_transfer ->> 'to_warehouse_id';
  transfer public.stock_transfers;
  item jsonb;
  quantity double precision;
  label text;
  moved_at timestamptz := now();
begin
  if store is null then
    raise exception 'permission denied for function create_stock_transfer' using errcode = '42501';
  end if;
  if source is null or target is null or source = target then
    raise exception 'لا يمكن التحويل لنفس المخزن' using errcode = '22023';
  end if;
  if (select count(*) from public.warehouses where id in (source, target) and user_id = store and not is_deleted) <> 2
  then
    raise exception 'المخزن المختار غير موجود' using errcode = 'P0002';
  end if;
  if jsonb_typeof(p_items) is distinct from 'array' or jsonb_array_length(p_items) = 0 then
    raise exception 'لا توجد أصناف في التحويل' using errcode = '22023';
  end if;

  select * into transfer from public.stock_transfers where id = p_transfer ->> 'id' and user_id = store;
  if not found then
    insert into public.stock_transfers (id, user_id, from_warehouse_id, to_warehouse_id, date, status, notes,
                                        created_by, sync_id)
      values (coalesce(p_transfer ->> 'id', gen_random_uuid()::text), store, source, target,
              coalesce((p_transfer ->> 'date')::timestamptz, now()), coalesce(p_transfer ->> 'status', 'completed'),
              p_transfer ->> 'notes', store, p_transfer ->> 'sync_id')
      returning * into transfer;
    label := 'تحويل مخزني' || coalesce(' #' || transfer.transfer_number::text, '');

    for item in select value from jsonb_array_elements(p_items) loop
      quantity := (item ->> 'quantity')::double precision;
      insert into public.stock_transfer_items (user_id, transfer_id, product_id, quantity)
        values (store, transfer.id, item ->> 'product_id', quantity);
      perform public.move_warehouse_stock(store, source, item ->> 'product_id', -quantity);
      perform public.move_warehouse_stock(store, target, item ->> 'product_id', quantity);
      -- The incoming row is dated a millisecond later, so lists sorted by date show it after the outgoing one.
      insert into public.item_movements (id, user_id, product_id, warehouse_id, type, quantity, price, date, notes,
                                         created_at, is_deleted)
        values (coalesce(item ->> 'outgoing_movement_id', gen_random_uuid()::text), store, item ->> 'product_id',
                source, 'transfer', -quantity, 0, moved_at, label || ' (صادر)', moved_at, false),
               (coalesce(item ->> 'incoming_movement_id', gen_random_uuid()::text), store, item ->> 'product_id',
                target, 'transfer', quantity, 0, moved_at + interval '1 millisecond', label || ' (وارد)',
                moved_at + interval '1 millisecond', false);
    end loop;
  end if;

  return jsonb_build_object(
    'transfer', to_jsonb(transfer),
    'movements', coalesce((
      select jsonb_agg(to_jsonb(m) order by e.n, m.date)
        from jsonb_array_elements(p_items) with ordinality e(item, n)
        join public.item_movements m
          on m.user_id = store and m.id in (e.item ->> 'outgoing_movement_id', e.item ->> 'incoming_movement_id')),
      '[]'::jsonb),
    'stocks', coalesce((
      select jsonb_agg(to_jsonb(s) order by s.product_id, s.warehouse_id = target)
        from public.warehouse_stocks s
        where s.user_id = store and s.warehouse_id in (source, target)
          and s.product_id in (select e.value ->> 'product_id' from jsonb_array_elements(p_items) e)),
      '[]'::jsonb));
end
$$;

-- A warehouse row moved by a signed delta, never clamped once it exists. A new row starts from the delta when
-- stock arrives, from nothing when it leaves, or, when the product has no row in any warehouse yet, from the
-- product's whole stock after the change (kept within 0 .. 999999).
create function public.move_warehouse_stock(p_store uuid, p_warehouse_id text, p_product_id text,
                                            p_delta double precision) returns void
  language plpgsql set search_path = public, pg_temp
as $$
declare
  start_stock double precision := greatest(p_delta, 0);
begin
  update public.warehouse_stocks set stock = coalesce(stock, 0) + p_delta
    where warehouse_id = p_warehouse_id and product_id = p_product_id and user_id = p_store;
  if found then
    return;
  end if;
  if p_delta < 0 and not exists (select 1 from public.warehouse_stocks
                                 where product_id = p_product_id and user_id = p_store) then
    select least(greatest(coalesce(stock, 0) + p_delta, 0), 999999) into start_stock
      from public.products where id = p_product_id and user_id = p_store;
  end if;
  insert into public.warehouse_stocks (user_id, warehouse_id, product_id, stock)
    values (p_store, p_warehouse_id, p_product_id, coalesce(start_stock, 0))
    on conflict (warehouse_id, product_id) do update set stock = public.warehouse_stocks.stock + p_delta;
end
$$;

revoke execute on function public.create_stock_transfer(jsonb, jsonb) from public, anon;
revoke execute on function public.move_warehouse_stock(uuid, text, text, double precision) from public, anon;
grant execute on function public.create_stock_transfer(jsonb, jsonb) to authenticated;
