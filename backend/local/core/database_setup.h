#pragma once

class PgConnection;

// Brings a database to the current schema: the platform shim once, then every migration not applied yet, each in
// its own transaction and recorded as a hosted project's migration tool records them.
void applyMigrations(PgConnection& connection);
