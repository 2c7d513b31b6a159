#pragma once

#include <memory>
#include <mutex>

#include "core/http_types.h"

class PgConnection;
class SchemaCatalog;
struct ProjectKeys;
struct ServerConfig;
struct CallerIdentity;
struct TableInfo;
struct RestQuery;

// /rest/v1: tables and remote procedures in PostgREST's wire format. `handle` runs on the database pool's threads,
// several requests at once.
class RestService {
 public:
  RestService(const ProjectKeys& keys, const ServerConfig& config);
  // The key and the token are checked before the body is read; a body may carry rows of up to this size.
  HttpBodyLimit admit(const HttpRequest& head) const;
  HttpResponse handle(const HttpRequest& request, PgConnection& db);

  static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

 private:
  HttpResponse handleTable(const HttpRequest& request, const CallerIdentity& caller, const QString& name,
                           PgConnection& db);
  HttpResponse handleProcedure(const HttpRequest& request, const CallerIdentity& caller, const QString& name,
                               PgConnection& db);
  // The catalogue as last read; read again when a request names something it does not know (made after start-up).
  std::shared_ptr<const SchemaCatalog> catalog(PgConnection& db);
  std::shared_ptr<const SchemaCatalog> reloadCatalog(PgConnection& db);

  const ProjectKeys& m_keys;
  const ServerConfig& m_config;
  std::mutex m_catalogMutex;
  std::shared_ptr<const SchemaCatalog> m_catalog;
};
