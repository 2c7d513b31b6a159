-- The store's settings are one of the change feeds a device joins; a feed on a table outside the publication
-- fails the whole join's change subscription, so without it a device would hear no changes at all.
alter publication supabase_realtime add table public.system_settings;
