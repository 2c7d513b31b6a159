#pragma once

#include "core/http_types.h"

class PgConnection;
class SchemaCatalog;
struct ProjectKeys;
struct ServerConfig;
struct CallerIdentity;
struct TableInfo;
struct RestQuery;

// /rest/v1: tables and remote procedures in PostgREST's wire format.
class RestService {
 public:
  RestService(PgConnection& db, SchemaCatalog& catalog, const ProjectKeys& keys, const ServerConfig& config);
  HttpResponse handle(const HttpRequest& request);

 private:
  HttpResponse handleTable(const HttpRequest& request, const CallerIdentity& caller, const QString& name);
  HttpResponse handleProcedure(const HttpRequest& request, const CallerIdentity& caller, const QString& name);
  const TableInfo& findTable(const QString& name);

  PgConnection& m_db;
  SchemaCatalog& m_catalog;
  const ProjectKeys& m_keys;
  const ServerConfig& m_config;
};
