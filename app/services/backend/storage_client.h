#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

#include "app_export.h"

class AuthClient;
class BackendTransport;

// Files in the project's storage buckets (the store's logo).
class APP_EXPORT StorageClient {
 public:
  StorageClient(BackendTransport* transport, AuthClient* auth);

  // Uploads `content` as `path` in `bucket`, replacing an object of that name when `upsert`; the object is served
  // back with `cacheControl` (seconds). Returns the object's key, "bucket/path".
  QCoro::Task<QString> upload(QString bucket, QString path, QByteArray content, QString contentType,
                              int cacheControlSeconds = 3600, bool upsert = false);
  // Where a public bucket serves the object; no request is made.
  QString publicUrl(const QString& bucket, const QString& path) const;

 private:
  static QString objectPath(const QString& bucket, const QString& path);

  BackendTransport* m_transport;
  QPointer<AuthClient> m_auth;
};
