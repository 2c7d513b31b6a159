-- Returns and payments are tied to their invoice. A return stamps when it happened (returned_at), so statements and
-- figures date it by the return rather than by the invoice; a payment or refund row names its invoice by id
-- (invoice_id) instead of by a title another device's invoice may share; a sale line keeps the carton factor it was
-- sold with, so a later return takes back exactly what the line took.
alter table public.sales add column if not exists returned_at timestamptz;
alter table public.purchases add column if not exists returned_at timestamptz;
alter table public.vault_transactions add column if not exists invoice_id text;
alter table public.sale_items add column if not exists conversion_factor integer not null default 1;

create index if not exists vault_transactions_invoice_id_idx on public.vault_transactions (user_id, invoice_id)
  where invoice_id is not null;
