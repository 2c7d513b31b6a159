/*
 * Uploads objects over the storage REST interface and works out the address at which a public
 * bucket serves them. Both jobs share objectPath() for the encoded path, but an upload goes
 * through the auth client while publicUrl() just joins strings.
 */
#include "services/backend/storage_client.h"

#include <QJsonObject>
#include <QStringList>

#include "core/errors.h"
#include "services/backend/auth_client.h"
#include "services/backend/rest_encoding.h"

StorageClient::StorageClient(BackendTransport* transport, AuthClient* auth) : m_transport(transport), m_auth(auth) {}

QString StorageClient::objectPath(const QString& bucket, const QString& path) {
  QStringList segments{RestEncoding::percent(bucket)};
  // Splitting first keeps the slashes as separators while each segment is encoded. Empty segments
  // vanish, so "/a//b" in bucket "x" gives "x/a/b".
  for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    segments << RestEncoding::percent(segment);
  return segments.join(QLatin1Char('/'));
}

QCoro::Task<QString> StorageClient::upload(QString bucket, QString path, QByteArray content, QString contentType,
                                           int cacheControlSeconds, bool upsert) {
  if (!m_auth) throw BackendError(QStringLiteral("The backend client is gone"));
  BackendCall call{"POST", QStringLiteral("/storage/v1/object/") + objectPath(bucket, path)};
  call.body = content;
  call.addHeader("Content-Type", contentType.toUtf8());
  call.addHeader("Cache-Control", "max-age=" + QByteArray::number(cacheControlSeconds));
  call.addHeader("x-upsert", upsert ? "true" : "false");
  const BackendReply reply = co_await m_auth->authorizedSend(call);
  const QJsonObject answer = reply.json().toObject();
  const QString key = answer.value(QStringLiteral("Key")).toString();
  // An answer without a "Key" falls back to the arguments as they were passed, unencoded.
  co_return key.isEmpty() ? bucket + QLatin1Char('/') + path : key;
}

QString StorageClient::publicUrl(const QString& bucket, const QString& path) const {
  return m_transport->config().url + QStringLiteral("/storage/v1/object/public/") + objectPath(bucket, path);
}
