-- Accounts: one profile per login, staff linked to their owner, the device registry, per-store settings and what
-- the platform operator publishes (releases, notifications).

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  email text,
  shop_name text,
  full_name text,
  phone text,
  address text,
  tax_number text,
  cr_number text,
  tax_enabled boolean not null default false,
  cr_enabled boolean not null default false,
  logo_url text,
  role text not null default 'user',
  owner_id uuid,
  invoice_prefix text,
  permissions jsonb not null default '{}'::jsonb,
  deleted_notifications jsonb not null default '[]'::jsonb,
  last_active_at timestamptz,
  last_data_reset timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index profiles_owner_id_idx on public.profiles (owner_id);
create index profiles_email_idx on public.profiles (lower(email));

-- The store every row of the caller belongs to: the owner's account id, also for the owner's staff. Runs with the
-- definer's rights so that row-level security on profiles does not recurse into itself.
create function public.current_store_id() returns uuid
  language sql stable security definer set search_path = public, pg_temp
as $$
  select coalesce((select coalesce(p.owner_id, p.id) from public.profiles p where p.id = auth.uid()), auth.uid())
$$;

-- The platform operator is marked in app_metadata, which only the server can write.
create function public.is_platform_admin() returns boolean
  language sql stable set search_path = public, pg_temp
as $$
  select coalesce(lower(trim(auth.jwt() -> 'app_metadata' ->> 'role')) = 'admin', false)
$$;

-- The server's clock decides updated_at, whatever the client sent, so incremental pulls never miss a change.
create function public.set_updated_at() returns trigger
  language plpgsql
as $$
begin
  new.updated_at := now();
  return new;
end
$$;

-- Through the API a login may not promote itself, move itself into another store or grant itself staff rights;
-- only the staff procedures (running as the table owner) change role, owner_id and a staff member's permissions.
create function public.guard_profile_change() returns trigger
  language plpgsql set search_path = public, pg_temp
as $$
declare
  caller uuid := auth.uid();
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.id is distinct from caller or coalesce(nullif(trim(new.role), ''), 'user') <> 'user'
       or (new.owner_id is not null and new.owner_id <> new.id) then
      raise exception 'new row violates row-level security policy for table "profiles"' using errcode = '42501';
    end if;
    new.role := 'user';
    return new;
  end if;
  if new.id is distinct from old.id or new.role is distinct from old.role
     or new.owner_id is distinct from old.owner_id or new.email is distinct from old.email then
    raise exception 'permission denied to change the account of profile %', old.id using errcode = '42501';
  end if;
  if old.id = caller then
    -- A staff member's own permissions are set by the owner only.
    if old.owner_id is not null and old.owner_id <> old.id and new.permissions is distinct from old.permissions then
      raise exception 'permission denied to change the permissions of profile %', old.id using errcode = '42501';
    end if;
  elsif old.owner_id = caller then
    null; -- the owner edits a staff member's name, permissions and invoice prefix
  elsif row(new.*) is distinct from row(old.*) then
    -- Staff may stamp their owner's row with presence and a data reset, nothing else.
    if (to_jsonb(new) - 'last_active_at' - 'last_data_reset' - 'updated_at')
       is distinct from (to_jsonb(old) - 'last_active_at' - 'last_data_reset' - 'updated_at') then
      raise exception 'permission denied to change profile %', old.id using errcode = '42501';
    end if;
  end if;
  return new;
end
$$;

create trigger profiles_guard before insert or update on public.profiles
  for each row execute function public.guard_profile_change();
create trigger profiles_updated_at before insert or update on public.profiles
  for each row execute function public.set_updated_at();

create table public.user_devices (
  id text primary key default gen_random_uuid()::text,
  user_id uuid not null default public.current_store_id(),
  device_id text not null,
  device_name text,
  last_login timestamptz,
  device_prefix text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint user_devices_user_id_device_id_key unique (user_id, device_id)
);

create table public.system_settings (
  user_id uuid not null default public.current_store_id(),
  key text not null,
  value text,
  updated_at timestamptz not null default now(),
  primary key (user_id, key)
);

create table public.app_releases (
  id text primary key default gen_random_uuid()::text,
  version text not null default '',
  build_number integer,
  title text,
  release_notes text,
  download_url text,
  is_mandatory boolean not null default false,
  min_supported_version text,
  is_active boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.app_notifications (
  id text primary key default gen_random_uuid()::text,
  title text not null default '',
  body text not null default '',
  action_text text,
  action_url text,
  target_user_id text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index app_notifications_created_at_idx on public.app_notifications (created_at);

create trigger user_devices_updated_at before insert or update on public.user_devices
  for each row execute function public.set_updated_at();
create trigger system_settings_updated_at before insert or update on public.system_settings
  for each row execute function public.set_updated_at();
create trigger app_releases_updated_at before insert or update on public.app_releases
  for each row execute function public.set_updated_at();
create trigger app_notifications_updated_at before insert or update on public.app_notifications
  for each row execute function public.set_updated_at();
