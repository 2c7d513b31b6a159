-- The code-exchange (PKCE) sign-in of mail links: the challenge a client sent with its sign-up or recovery, and the
-- one-time code the mail link hands back to it.
create table auth.flow_state (
  id uuid primary key default gen_random_uuid(),
  user_id uuid references auth.users (id) on delete cascade,
  auth_code text,
  code_challenge_method text not null,
  code_challenge text not null,
  provider_type text not null default 'email',
  authentication_method text not null,
  auth_code_issued_at timestamptz,
  created_at timestamptz default now(),
  updated_at timestamptz default now()
);
create index flow_state_auth_code_idx on auth.flow_state (auth_code);
