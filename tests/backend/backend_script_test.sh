#!/usr/bin/env bash
# The README's walk-through: start the local backend, sign up and in with curl, insert a product, read it back.
set -euo pipefail
repo=$1
export ZELMORA_BACKEND_BIN=$2
export ZELMORA_BACKEND_DIR=$(mktemp -d /tmp/zb-script-XXXXXX)
# A port nothing answers on, below the range the system gives client connections (from 32768), so that no other
# test's connection holds it by the time the server listens.
while :; do
  ZELMORA_BACKEND_PORT=$((20000 + RANDOM % 12000))
  (echo >"/dev/tcp/127.0.0.1/$ZELMORA_BACKEND_PORT") 2>/dev/null || break
done
export ZELMORA_BACKEND_PORT
trap '"$repo/scripts/backend" stop; rm -rf "$ZELMORA_BACKEND_DIR"' EXIT

"$repo/scripts/backend" start >"$ZELMORA_BACKEND_DIR/.env"
source "$ZELMORA_BACKEND_DIR/.env"
[ "$SUPABASE_URL" = "http://127.0.0.1:$ZELMORA_BACKEND_PORT" ]
[ "$("$repo/scripts/backend" env)" = "$(cat "$ZELMORA_BACKEND_DIR/.env")" ]

field() { grep -o "\"$1\":\"[^\"]*\"" | head -n 1 | cut -d '"' -f 4; }
curl -sf -X POST "$SUPABASE_URL/auth/v1/signup" -H "apikey: $SUPABASE_ANON_KEY" \
  -H 'Content-Type: application/json' -d '{"email":"owner@example.com","password":"secret-pass"}' >/dev/null
session=$(curl -sf -X POST "$SUPABASE_URL/auth/v1/token?grant_type=password" -H "apikey: $SUPABASE_ANON_KEY" \
  -H 'Content-Type: application/json' -d '{"email":"owner@example.com","password":"secret-pass"}')
token=$(echo "$session" | field access_token)
user=$(echo "$session" | field id)
curl -sf -X POST "$SUPABASE_URL/rest/v1/products" -H "apikey: $SUPABASE_ANON_KEY" -H "Authorization: Bearer $token" \
  -H 'Content-Type: application/json' -d "{\"id\":\"p-1\",\"name\":\"Tea\",\"price\":12.5,\"user_id\":\"$user\"}"
name=$(curl -sf "$SUPABASE_URL/rest/v1/products?select=name&id=eq.p-1" -H "apikey: $SUPABASE_ANON_KEY" \
  -H "Authorization: Bearer $token" | field name)
[ "$name" = "Tea" ]

# A second start keeps the data and the keys.
"$repo/scripts/backend" start >/dev/null
[ "$("$repo/scripts/backend" env)" = "$(cat "$ZELMORA_BACKEND_DIR/.env")" ]
curl -sf "$SUPABASE_URL/rest/v1/products?select=name&id=eq.p-1" -H "apikey: $SUPABASE_ANON_KEY" \
  -H "Authorization: Bearer $token" | grep -q Tea
echo "backend script walk-through passed"
