#pragma once

#include "core/http_types.h"

class PgConnection;
struct CallerIdentity;
struct ProjectKeys;

// /storage/v1: uploads into a bucket under the object's name, written as the caller so the bucket's row-level
// security policies decide where the caller may write, and public reads of public buckets.
class StorageService {
 public:
  StorageService(PgConnection& db, const ProjectKeys& keys);
  HttpResponse handle(const HttpRequest& request);

 private:
  HttpResponse upload(const HttpRequest& request, const QString& bucket, const QString& name);
  HttpResponse readPublic(const HttpRequest& request, const QString& bucket, const QString& name);

  PgConnection& m_db;
  const ProjectKeys& m_keys;
};
