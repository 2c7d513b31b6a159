-- A stock delta is checked against its invoice (check_invoice_stock_change): the invoice's lines are found by the
-- store and the invoice's id. Without an index on both, each delta read every line the store ever sold or bought; a
-- working day's push on a store of a year's lines spent tens of milliseconds a delta there.
create index if not exists sale_items_user_id_sale_id_idx on public.sale_items (user_id, sale_id);
create index if not exists purchase_items_user_id_purchase_id_idx on public.purchase_items (user_id, purchase_id);

-- The caller's store and rights are asked several times for every delta and every row a push writes. As SQL functions
-- with their own search path they are never inlined, and their query was planned again at each call from a
-- procedure or a trigger; in PL/pgSQL the plan is kept for the session. Same queries, same answers.
create or replace function public.current_store_id() returns uuid
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  return coalesce((select coalesce(p.owner_id, p.id) from public.profiles p where p.id = auth.uid()), auth.uid());
end
$$;

create or replace function public.caller_is_staff() returns boolean
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  return exists (select 1 from public.profiles where id = auth.uid() and owner_id is not null and owner_id <> id);
end
$$;

create or replace function public.caller_holds(p_rights text[]) returns boolean
  language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  return p_rights is null
      or not public.caller_is_staff()
      or public.is_platform_admin()
      or exists (select 1 from public.profiles p, unnest(p_rights) r
                  where p.id = auth.uid() and p.permissions -> r = 'true'::jsonb);
end
$$;
