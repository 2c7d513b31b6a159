-- Each return of an invoice, full or partial, is kept with the invoice as it was made: its time, the value it took
-- back (its share of the discount included), a sale's profit of it and the cash it refunded, so that every figure
-- counts it on its own day. An invoice returned before has none and reads by its returned_at.
alter table public.sales add column if not exists returns jsonb;
alter table public.purchases add column if not exists returns jsonb;
