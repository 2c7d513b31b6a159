-- A cancelled invoice's movements carry the type sale_delete or purchase_delete: they give stock back as the
-- invoice's returns do, so they need the right of the invoice's kind, not "inventory".
create or replace function public.stock_change_rights(p_kind text) returns text[]
  language sql immutable
as $$
  select case
    when p_kind is null then array['sales', 'purchases', 'inventory']
    when p_kind in ('sale', 'sale_return', 'sale_delete') then array['sales']
    when p_kind in ('purchase', 'purchase_return', 'purchase_delete') then array['purchases']
    else array['inventory']
  end
$$;
