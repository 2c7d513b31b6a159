-- Whether the session a user's token names is still open. The server asks it together with every request's
-- settings, so a token stops working when its session ends (sign-out, a changed password), not only when it expires.
-- Only the server's own connection role may ask.
create function auth.session_is_open(p_session_id uuid) returns boolean
  language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from auth.sessions where id = p_session_id)
$$;
revoke execute on function auth.session_is_open(uuid) from public, anon, authenticated, service_role;
grant usage on schema auth to authenticator;
grant execute on function auth.session_is_open(uuid) to authenticator;
