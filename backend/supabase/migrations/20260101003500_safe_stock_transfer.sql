-- What a warehouse without a row for a product holds: the default warehouse (the one flagged default, else the
-- oldest) the product's total less what the other warehouses' rows hold, never below 0; any other warehouse 0.
-- The device reads and writes the same share.
create function public.warehouse_share(p_store uuid, p_warehouse_id text, p_product_id text)
  returns double precision
  language sql stable set search_path = public, pg_temp
as $$
  select case
    when p_warehouse_id = (select id from public.warehouses
                             where user_id = p_store and not is_deleted
                             order by is_default desc, created_at, id limit 1)
    then greatest(coalesce((select stock from public.products where id = p_product_id and user_id = p_store), 0)
                  - coalesce((select sum(stock) from public.warehouse_stocks
                                where user_id = p_store and product_id = p_product_id
                                  and warehouse_id <> p_warehouse_id), 0), 0)
    else 0
  end
$$;

-- A warehouse row moved by a signed delta, never clamped once it exists; a new row starts from the warehouse's
-- share plus the delta, kept within 0 .. 999999.
create or replace function public.move_warehouse_stock(p_store uuid, p_warehouse_id text, p_product_id text,
                                                       p_delta double precision) returns void
  language plpgsql set search_path = public, pg_temp
as $$
begin
  update public.warehouse_stocks set stock = coalesce(stock, 0) + p_delta
    where warehouse_id = p_warehouse_id and product_id = p_product_id and user_id = p_store;
  if found then
    return;
  end if;
  insert into public.warehouse_stocks (user_id, warehouse_id, product_id, stock)
    values (p_store, p_warehouse_id, p_product_id,
            least(greatest(public.warehouse_share(p_store, p_warehouse_id, p_product_id) + p_delta, 0), 999999))
    on conflict (warehouse_id, product_id) do update set stock = public.warehouse_stocks.stock + p_delta;
end
$$;

-- A stock transfer in one transaction, as before, and now refused before anything is written when a quantity is not
-- a finite number above 0, a product is named twice, or the source does not hold the quantity: each product's row
-- (or, without one, the product) is locked while its source stock is read, so two transfers cannot both take the
-- same stock. A transfer sent again under its id still finds its own rows and changes nothing more.
create or replace function public.create_stock_transfer(p_transfer jsonb, p_items jsonb) returns jsonb
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := public.current_store_id();
  source text := p_transfer ->> 'from_warehouse_id';
  target text := p_transfer ->> 'to_warehouse_id';
  transfer public.stock_transfers;
  item jsonb;
  quantity double precision;
  available double precision;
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
    if exists (select 1 from jsonb_array_elements(p_items) e
                 group by e.value ->> 'product_id' having count(*) > 1) then
      raise exception 'لا يمكن تكرار الصنف في نفس التحويل' using errcode = '22023';
    end if;
    for item in select value from jsonb_array_elements(p_items) loop
      if jsonb_typeof(item -> 'quantity') is distinct from 'number' then
        raise exception 'يرجى إدخال كمية صحيحة أكبر من صفر' using errcode = '22023';
      end if;
      quantity := (item ->> 'quantity')::double precision;
      if quantity <= 0 or quantity = 'Infinity'::double precision then
        raise exception 'يرجى إدخال كمية صحيحة أكبر من صفر' using errcode = '22023';
      end if;
      perform 1 from public.products where id = item ->> 'product_id' and user_id = store for update;
      select stock into available from public.warehouse_stocks
        where warehouse_id = source and product_id = item ->> 'product_id' and user_id = store for update;
      if not found then
        available := public.warehouse_share(store, source, item ->> 'product_id');
      end if;
      if coalesce(available, 0) < quantity then
        raise exception 'الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (%)', coalesce(available, 0)
          using errcode = '22023';
      end if;
    end loop;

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

revoke execute on function public.warehouse_share(uuid, text, text) from public, anon;
