-- The store's synced data. Every row carries the store id (user_id); ids are texts made by the devices, with a
-- server default for the rows the devices leave the id to the server.

create sequence public.categories_id_seq;

create table public.categories (
  -- A category the device creates is matched by (user_id, name, type) and numbered here.
  id text primary key default nextval('public.categories_id_seq')::text,
  user_id uuid not null default public.current_store_id(),
  name text not null,
  type text not null default 'product',
  is_deleted boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint categories_user_id_name_type_key unique (user_id, name, type)
);
alter sequence public.categories_id_seq owned by public.categories.id;

create table public.persons (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  name text not null default '',
  phone text not null default '',
  type text not null default 'customer',
  address text,
  opening_balance double precision not null default 0,
  balance double precision not null default 0,
  is_deleted boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.products (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  name text not null default '',
  price double precision not null default 0,
  cost_price double precision not null default 0,
  stock double precision not null default 0,
  category text not null default 'عام',
  unit text,
  barcode text,
  supplier_id text,
  image_url text,
  sync_id text,
  expiry_date timestamptz,
  is_deleted boolean not null default false,
  created_by uuid constraint products_created_by_fkey references public.profiles (id) on delete set null,
  price_wholesale double precision not null default 0,
  price_half_wholesale double precision not null default 0,
  sub_unit_name text,
  conversion_factor integer not null default 1,
  is_sub_unit boolean not null default false,
  sub_unit_price double precision not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.warehouses (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  name text not null default '',
  code text,
  address text,
  is_default boolean not null default false,
  is_active boolean not null default true,
  is_deleted boolean not null default false,
  sync_id text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.sales (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  serial_number integer,
  date timestamptz not null default now(),
  total double precision not null default 0,
  discount double precision not null default 0,
  items_count integer not null default 0,
  customer_id text,
  payment_type text not null default 'cash',
  payment_method text,
  amount_paid double precision not null default 0,
  is_quotation boolean not null default false,
  is_return boolean not null default false,
  is_points_sale boolean not null default false,
  validity_days integer,
  is_deleted boolean not null default false,
  created_by uuid constraint sales_created_by_fkey references public.profiles (id) on delete set null,
  created_by_name text,
  warehouse_id text,
  device_prefix text,
  previous_balance double precision,
  balance_after double precision,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.sale_items (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  sale_id text not null default '',
  product_id text,
  product_name text not null default '',
  price double precision not null default 0,
  cost_price double precision not null default 0,
  quantity double precision not null default 0,
  category text,
  unit text,
  barcode text,
  returned_quantity double precision not null default 0,
  is_deleted boolean not null default false,
  price_type text not null default 'retail',
  is_sub_unit boolean not null default false,
  unit_name text,
  warehouse_id text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.purchases (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  reference_number text,
  date timestamptz not null default now(),
  total double precision not null default 0,
  discount double precision not null default 0,
  amount_paid double precision not null default 0,
  items_count integer not null default 0,
  supplier_id text,
  is_return boolean not null default false,
  payment_type text not null default 'cash',
  is_deleted boolean not null default false,
  created_by uuid constraint purchases_created_by_fkey references public.profiles (id) on delete set null,
  created_by_name text,
  warehouse_id text,
  previous_balance double precision,
  balance_after double precision,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.purchase_items (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  purchase_id text not null default '',
  product_id text,
  product_name text not null default '',
  cost_price double precision not null default 0,
  sale_price double precision not null default 0,
  quantity double precision not null default 0,
  category text,
  unit text,
  barcode text,
  returned_quantity double precision not null default 0,
  is_deleted boolean not null default false,
  is_sub_unit boolean not null default false,
  conversion_factor integer not null default 1,
  unit_name text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.expenses (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  title text not null default '',
  amount double precision not null default 0,
  date timestamptz not null default now(),
  category text not null default 'عام',
  is_deleted boolean not null default false,
  created_by uuid constraint expenses_created_by_fkey references public.profiles (id) on delete set null,
  created_by_name text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.vault_transactions (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  title text not null default '',
  amount double precision not null default 0,
  date timestamptz not null default now(),
  type text not null default 'deposit',
  notes text,
  person_id text,
  is_deleted boolean not null default false,
  created_by uuid constraint vault_transactions_created_by_fkey references public.profiles (id) on delete set null,
  created_by_name text,
  previous_balance double precision,
  balance_after double precision,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.warehouse_stocks (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  warehouse_id text not null,
  product_id text not null,
  stock double precision not null default 0,
  min_stock_alert double precision,
  sync_id text,
  is_deleted boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint warehouse_stocks_warehouse_id_product_id_key unique (warehouse_id, product_id)
);

create table public.item_movements (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  product_id text not null default '',
  type text not null default 'adjustment',
  quantity double precision not null default 0,
  price double precision not null default 0,
  date timestamptz not null default now(),
  notes text,
  warehouse_id text,
  is_deleted boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.stock_transfers (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  transfer_number integer,
  from_warehouse_id text not null
    constraint stock_transfers_from_warehouse_id_fkey references public.warehouses (id),
  to_warehouse_id text not null
    constraint stock_transfers_to_warehouse_id_fkey references public.warehouses (id),
  date timestamptz not null default now(),
  status text not null default 'completed',
  notes text,
  created_by uuid constraint stock_transfers_created_by_fkey references public.profiles (id) on delete set null,
  is_deleted boolean not null default false,
  sync_id text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint stock_transfers_user_id_transfer_number_key unique (user_id, transfer_number)
);

create table public.stock_transfer_items (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  transfer_id text not null
    constraint stock_transfer_items_transfer_id_fkey references public.stock_transfers (id) on delete cascade,
  product_id text not null
    constraint stock_transfer_items_product_id_fkey references public.products (id),
  quantity double precision not null default 0,
  is_deleted boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- Each store numbers its transfers 1, 2, 3...; the lock keeps two devices from taking the same number.
create function public.number_stock_transfer() returns trigger
  language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if new.transfer_number is null then
    perform pg_advisory_xact_lock(hashtext('stock_transfers:' || new.user_id::text));
    select coalesce(max(transfer_number), 0) + 1 into new.transfer_number
      from public.stock_transfers where user_id = new.user_id;
  end if;
  return new;
end
$$;
create trigger stock_transfers_number before insert on public.stock_transfers
  for each row execute function public.number_stock_transfer();

do $$
declare
  t text;
begin
  foreach t in array array['categories', 'persons', 'products', 'warehouses', 'sales', 'sale_items', 'purchases',
                           'purchase_items', 'expenses', 'vault_transactions', 'warehouse_stocks', 'item_movements',
                           'stock_transfers', 'stock_transfer_items']
  loop
    execute format('create index %I on public.%I (user_id, updated_at)', t || '_user_id_updated_at_idx', t);
    execute format('create trigger %I before insert or update on public.%I '
                   'for each row execute function public.set_updated_at()', t || '_updated_at', t);
  end loop;
end
$$;
