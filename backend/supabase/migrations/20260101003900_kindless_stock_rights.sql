-- Every stock change the program makes names its kind. A change that names none is taken as a manual one and needs
-- "inventory", the right of a manual stock change, so a cashier holding only "sales" cannot move stock by leaving the
-- kind out of a direct call. Owners and platform administrators still pass (caller_holds). A kind the store does not
-- know moves no stock for anyone: every check of a stock change's right asks this function first, and it refuses it.
create or replace function public.stock_change_rights(p_kind text) returns text[]
  language plpgsql immutable
as $$
begin
  if p_kind is null or p_kind in ('adjustment', 'opening_balance', 'transfer') then
    return array['inventory'];
  elsif p_kind in ('sale', 'sale_return', 'sale_delete') then
    return array['sales'];
  elsif p_kind in ('purchase', 'purchase_return', 'purchase_delete') then
    return array['purchases'];
  end if;
  raise exception 'unknown stock change kind "%"', p_kind using errcode = '22023';
end
$$;
