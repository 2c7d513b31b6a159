-- The look-ups that sign-up and sign-in by phone make before anyone is signed in (is this address registered, which
-- address signs in with this phone number) answer each address asked about, and each caller, a limited number of
-- times an hour; past that they answer HTTP 429. Without a limit anyone could walk through phone numbers and learn
-- the e-mail address of every account. The counts live outside the API's schema, where no API role reaches them.

create schema if not exists private;

create table private.lookup_counts (
  key text primary key,
  window_start timestamptz not null,
  hits integer not null
);
create index lookup_counts_window_start_idx on private.lookup_counts (window_start);

-- Counts one look-up under the key and returns the look-ups of its current window, this one included. A window
-- that has passed starts again; a fresh window also clears the windows of others that have passed, skipping rows
-- another caller holds, so the table keeps only the last hour and two callers never wait on each other.
create function private.count_lookup(p_key text, p_window interval) returns integer
  language plpgsql set search_path = ''
as $$
declare
  counted integer;
begin
  insert into private.lookup_counts as c (key, window_start, hits) values (p_key, now(), 1)
  on conflict (key) do update
    set window_start = case when c.window_start <= now() - p_window then now() else c.window_start end,
        hits = case when c.window_start <= now() - p_window then 1 else c.hits + 1 end
  returning c.hits into counted;
  if counted = 1 then
    delete from private.lookup_counts where key in (
      select key from private.lookup_counts where window_start <= now() - p_window for update skip locked);
  end if;
  return counted;
end
$$;

-- Refuses the look-up past 20 an hour about one subject or 100 an hour from one caller. The caller is the address
-- the gateway received the request from; the service role and the database's own sessions are not limited. A
-- refused look-up's count is rolled back with it, so the window's count stays at its limit until it passes.
create function private.limit_lookup(p_subject text) returns void
  language plpgsql set search_path = ''
as $$
declare
  headers jsonb := coalesce(nullif(current_setting('request.headers', true), '')::jsonb, '{}');
  caller text := coalesce(nullif(headers ->> 'cf-connecting-ip', ''),
                          nullif(trim(split_part(headers ->> 'x-forwarded-for', ',', 1)), ''),
                          nullif(headers ->> 'x-real-ip', ''), 'unknown');
begin
  if coalesce(auth.role(), '') not in ('anon', 'authenticated') then
    return;
  end if;
  if private.count_lookup('subject:' || p_subject, interval '1 hour') > 20
     or private.count_lookup('caller:' || caller, interval '1 hour') > 100 then
    raise exception 'Too many look-ups, try again later'
      using errcode = 'PT429', hint = 'Wait an hour before asking again.';
  end if;
end
$$;

revoke all on function private.count_lookup(text, interval) from public;
revoke all on function private.limit_lookup(text) from public;

-- Both now write their counts, so they are volatile: a read-only request (GET) cannot call them.
create or replace function public.check_email_exists(email_to_check text) returns boolean
  language plpgsql volatile security definer set search_path = public, pg_temp
as $$
declare
  wanted text := lower(trim(email_to_check));
begin
  perform private.limit_lookup('email:' || wanted);
  return exists (select 1 from auth.users where lower(email) = wanted and deleted_at is null);
end
$$;

create or replace function public.email_for_phone(p_phone text) returns text
  language plpgsql volatile security definer set search_path = public, pg_temp
as $$
declare
  digits text := public.phone_digits(p_phone);
  found_email text;
  matches integer;
begin
  if length(digits) < 9 then
    return null;
  end if;
  perform private.limit_lookup('phone:' || digits);
  select min(email), count(*) into found_email, matches from public.profiles where public.phone_digits(phone) = digits;
  if matches <> 1 then
    return null;
  end if;
  return found_email;
end
$$;
