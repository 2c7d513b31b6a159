-- The tables whose changes the devices follow.
alter publication supabase_realtime add table
  public.categories, public.persons, public.products, public.warehouses, public.sales, public.sale_items,
  public.purchases, public.purchase_items, public.expenses, public.vault_transactions, public.warehouse_stocks,
  public.item_movements, public.profiles, public.user_devices, public.app_notifications, public.app_releases;
