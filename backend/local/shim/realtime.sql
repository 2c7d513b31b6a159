-- Change capture for the local realtime service. A hosted project reads its write-ahead log; here every table of
-- the publication supabase_realtime gets a row trigger that notifies the server of the table, the operation and the
-- row's primary key. The server re-reads the row as each subscriber, so row-level security decides who sees it and
-- NOTIFY's 8000-byte limit never cuts a record.

create schema local_realtime;
revoke all on schema local_realtime from public;

create function local_realtime.notify_change() returns trigger
  language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  row_data jsonb := case when tg_op = 'DELETE' then to_jsonb(old) else to_jsonb(new) end;
  old_data jsonb := case when tg_op = 'INSERT' then null else to_jsonb(old) end;
  key_columns text[];
  message text;
begin
  select array_agg(a.attname::text order by a.attnum) into key_columns
    from pg_index i
    join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any (i.indkey)
   where i.indrelid = tg_relid and i.indisprimary;
  if key_columns is null then
    return null;
  end if;
  message := jsonb_build_object(
    'schema', tg_table_schema,
    'table', tg_table_name,
    'type', tg_op,
    'key', (select jsonb_object_agg(c, row_data -> c) from unnest(key_columns) c),
    'old_key', case when old_data is not null then
                 (select jsonb_object_agg(c, old_data -> c) from unnest(key_columns) c) end,
    -- A deleted row cannot be re-read, so its event goes to the store that owned it: the store id of a store
    -- table, the owner of a profile (or the profile itself when it is an owner's).
    'store', case when tg_op = 'DELETE' then
               coalesce(old_data ->> 'user_id',
                        case when tg_table_name = 'profiles' then coalesce(old_data ->> 'owner_id', old_data ->> 'id') end)
             end,
    'commit_timestamp', to_char(now() at time zone 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'))::text;
  -- An oversized key would make pg_notify fail the writer's transaction; such a row goes without an event.
  if octet_length(message) < 7900 then
    perform pg_notify('local_realtime', message);
  else
    raise warning 'realtime: change of %.% not announced, its key is too long', tg_table_schema, tg_table_name;
  end if;
  return null;
end
$$;

-- Gives every published table the trigger; run again whenever the publication changes.
create function local_realtime.attach_triggers() returns void
  language plpgsql set search_path = pg_catalog, pg_temp
as $$
declare
  t record;
begin
  for t in select p.schemaname, p.tablename from pg_publication_tables p
            where p.pubname = 'supabase_realtime'
              and not exists (select 1 from pg_trigger g
                               where g.tgrelid = format('%I.%I', p.schemaname, p.tablename)::regclass
                                 and g.tgname = 'local_realtime_change')
  loop
    execute format('create trigger local_realtime_change after insert or update or delete on %I.%I '
                   'for each row execute function local_realtime.notify_change()', t.schemaname, t.tablename);
  end loop;
end
$$;

create function local_realtime.on_publication_change() returns event_trigger
  language plpgsql
as $$
begin
  perform local_realtime.attach_triggers();
end
$$;

create event trigger local_realtime_publication on ddl_command_end
  when tag in ('CREATE PUBLICATION', 'ALTER PUBLICATION')
  execute function local_realtime.on_publication_change();
