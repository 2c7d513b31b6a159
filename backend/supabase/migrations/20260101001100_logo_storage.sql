-- Store logos: a public bucket of images; a login writes only objects named after itself (logo_<its id>_...), so no
-- account can replace another store's logo. Anyone may read them at their public address.

insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('logos', 'logos', true, 5242880, array['image/png', 'image/jpeg', 'image/webp'])
on conflict (id) do update
  set public = excluded.public,
      file_size_limit = excluded.file_size_limit,
      allowed_mime_types = excluded.allowed_mime_types;

create policy logos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'logos' and name like 'logo\_' || (select auth.uid())::text || '\_%');
-- Overwriting (upsert) reads the existing object first.
create policy logos_select on storage.objects for select to authenticated
  using (bucket_id = 'logos');
create policy logos_update on storage.objects for update to authenticated
  using (bucket_id = 'logos' and name like 'logo\_' || (select auth.uid())::text || '\_%')
  with check (bucket_id = 'logos' and name like 'logo\_' || (select auth.uid())::text || '\_%');
