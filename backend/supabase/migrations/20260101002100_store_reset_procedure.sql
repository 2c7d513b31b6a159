-- The server side of "delete the store's data": only the store's owner may call it, everything happens in one
-- transaction in the order below, and the owner's profile is stamped with the server's time so that the store's
-- other devices notice the reset and empty their own copies.
create function public.reset_store_data(p_persons boolean, p_products boolean, p_transactions boolean)
  returns timestamptz
  language plpgsql set search_path = public, pg_temp
as $$
declare
  store uuid := auth.uid();
  stamp timestamptz := now();
begin
  if store is null or exists (select 1 from public.profiles where id = store and owner_id is not null and owner_id <> id)
  then
    raise exception 'حذف بيانات المتجر متاح لصاحب المتجر فقط' using errcode = '42501';
  end if;

  if p_transactions then
    update public.sale_items set is_deleted = true where user_id = store and not is_deleted;
    update public.sales set is_deleted = true where user_id = store and not is_deleted;
    update public.purchase_items set is_deleted = true where user_id = store and not is_deleted;
    update public.purchases set is_deleted = true where user_id = store and not is_deleted;
    update public.expenses set is_deleted = true where user_id = store and not is_deleted;
    update public.vault_transactions set is_deleted = true where user_id = store and not is_deleted;
    delete from public.item_movements where user_id = store;
  end if;
  if p_products then
    delete from public.warehouse_stocks where user_id = store;
    update public.products set is_deleted = true where user_id = store and not is_deleted;
    update public.categories set is_deleted = true where user_id = store and not is_deleted;
    update public.warehouses set is_deleted = true where user_id = store and not is_default and not is_deleted;
  end if;
  if p_persons then
    update public.persons set is_deleted = true where user_id = store and not is_deleted;
  elsif p_transactions then
    -- With the ledger gone, each customer and supplier owes what they owed at the start.
    update public.persons set balance = opening_balance
      where user_id = store and not is_deleted and balance is distinct from opening_balance;
  end if;

  update public.profiles set last_data_reset = stamp where id = store;
  return stamp;
end
$$;

revoke execute on function public.reset_store_data(boolean, boolean, boolean) from public, anon;
grant execute on function public.reset_store_data(boolean, boolean, boolean) to authenticated;
