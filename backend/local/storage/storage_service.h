#pragma once

#include <QHash>
#include <QStringList>
#include <mutex>
#include <optional>

#include "core/http_types.h"

class PgConnection;
class PgResult;
struct CallerIdentity;
struct ProjectKeys;

// /storage/v1: uploads into a bucket under the object's name, written as the caller so the bucket's row-level
// security policies decide where the caller may write, and public reads of public buckets. `handle` runs on the
// database pool's threads.
class StorageService {
 public:
  explicit StorageService(const ProjectKeys& keys);
  // An upload's key is checked and its size judged against its bucket before the body is read.
  HttpBodyLimit admit(const HttpRequest& head) const;
  HttpResponse handle(const HttpRequest& request, PgConnection& db);
  // Reads every bucket's rule, so the first upload to each is judged early too.
  void loadBucketRules(PgConnection& db);

  // The platform's own ceiling, whatever a bucket allows.
  static constexpr qint64 kMaxObjectBytes = 50 * 1024 * 1024;

 private:
  struct BucketRule {
    qint64 sizeLimit = kMaxObjectBytes;
    QStringList allowedTypes;  // lower case; empty for any
  };
  HttpResponse upload(const HttpRequest& request, const QString& bucket, const QString& name, PgConnection& db);
  HttpResponse readPublic(const HttpRequest& request, const QString& bucket, const QString& name, PgConnection& db);
  // The bucket's rule as the database has it now, remembered for the next upload's early size check.
  std::optional<BucketRule> bucketRule(const HttpRequest& request, const QString& bucket, PgConnection& db);
  static BucketRule ruleOf(const PgResult& row, int index);

  const ProjectKeys& m_keys;
  mutable std::mutex m_rulesMutex;
  QHash<QString, BucketRule> m_rules;
};
