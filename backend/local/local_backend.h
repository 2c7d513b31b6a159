#pragma once

#include <memory>

#include "auth/auth_service.h"
#include "core/http_router.h"
#include "core/key_store.h"
#include "core/pg_connection.h"
#include "core/server_config.h"
#include "realtime/realtime_hub.h"
#include "rest/rest_service.h"
#include "rest/schema_catalog.h"
#include "storage/storage_service.h"

// The whole local backend: the database brought up to date, and each service mounted on its path.
class LocalBackend {
 public:
  explicit LocalBackend(ServerConfig config);
  // Returns the bound port; throws when the port is taken.
  quint16 start();

  const ServerConfig& config() const { return m_config; }
  const ProjectKeys& keys() const { return m_keys; }

  static QString connectionInfo(const ServerConfig& config, const QString& user);

 private:
  ServerConfig m_config;
  ProjectKeys m_keys;
  std::unique_ptr<PgConnection> m_admin;  // owner of the schema: migrations and the auth tables
  std::unique_ptr<PgConnection> m_api;    // logs in as authenticator and takes each caller's role
  SchemaCatalog m_catalog;
  std::unique_ptr<RestService> m_rest;
  std::unique_ptr<AuthService> m_auth;
  std::unique_ptr<StorageService> m_storage;
  std::unique_ptr<RealtimeHub> m_realtime;
  HttpRouter m_router;
};
