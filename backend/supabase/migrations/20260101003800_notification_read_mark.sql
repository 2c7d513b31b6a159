-- When the account last opened its notifications inbox, so the bell's unread badge clears on the account's other
-- devices too. The account writes it on its own row, which the profile guard already allows.
alter table public.profiles add column if not exists last_notification_read_at timestamptz;
