#include "sync_device.h"

#include <QNetworkReply>

#include "await_task.h"

SyncDevice::SyncDevice(std::unique_ptr<BackendClient> signedIn) : client(std::move(signedIn)) {
  const std::optional<BackendUser> user = client->auth()->currentUser();
  if (user) auth.setCurrentUser(*user);
  sync = std::make_unique<SyncService>(*store.service, *client, auth);
  connect(client->transport()->network(), &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
    // Every request of the client is a custom one, which names its method.
    const QString method =
        QString::fromLatin1(reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    requests << QStringLiteral("%1 %2 %3")
                    .arg(method, reply->url().path())
                    .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
  });
}

void SyncDevice::queue(const QString& table, const QString& operation, const QString& recordId,
                       const QJsonObject& payload) {
  awaitTask(store.service->enqueueOperation(table, operation, recordId, payload));
}

void SyncDevice::cache(const QString& table, const QJsonObject& record) {
  awaitTask(store.service->updateCacheRecord(table, record.value(QLatin1String("id")).toString(), record));
}

QStringList SyncDevice::push() {
  return awaitTask(sync->pushPendingOperations());
}

QList<QVariantMap> SyncDevice::queueRows() {
  return awaitTask(store.service->database().select(
      QStringLiteral("SELECT id, record_id, retry_count, is_synced FROM sync_queue ORDER BY id;")));
}
