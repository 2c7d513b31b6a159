#pragma once

#include <memory>

#include "auth/auth_endpoint.h"
#include "core/database_pool.h"
#include "core/http_server.h"
#include "core/key_store.h"
#include "core/server_config.h"
#include "realtime/realtime_hub.h"
#include "rest/rest_service.h"
#include "storage/storage_service.h"

// The whole local backend: the database brought up to date, and each service mounted on its path. Requests are
// read on the event loop and served on two small pools of database connections: one for the data (REST, storage,
// realtime reads), one for accounts, whose password hashing must not hold up the data.
class LocalBackend {
 public:
  explicit LocalBackend(ServerConfig config);
  // The pools finish their running jobs before the services those jobs use go away.
  ~LocalBackend();
  // Returns the bound port; throws when the port is taken.
  quint16 start();

  const ServerConfig& config() const { return m_config; }
  const ProjectKeys& keys() const { return m_keys; }

  // The role's connection settings; `statementTimeout` bounds every statement of the connection ("" for none).
  static QString connectionInfo(const ServerConfig& config, const QString& user, const QString& statementTimeout = {});

 private:
  ServerConfig m_config;
  ProjectKeys m_keys;
  std::unique_ptr<RestService> m_rest;
  std::unique_ptr<AuthEndpoint> m_auth;
  std::unique_ptr<StorageService> m_storage;
  std::unique_ptr<DatabasePool> m_dataPool;     // logs in as authenticator and takes each caller's role
  std::unique_ptr<DatabasePool> m_accountPool;  // the owner of the auth tables
  std::unique_ptr<RealtimeHub> m_realtime;
  HttpServer m_http;
};
