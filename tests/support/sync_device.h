#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/sync/sync_service.h"
#include "temporary_store.h"

// One device of a store: its own record cache and queue on a temporary file, a backend client signed in as one of
// the store's accounts, that account as the signed-in user, and the SyncService over them. Every request the
// client sends is listed in `requests` as "METHOD /path status".
class SyncDevice : public QObject {
 public:
  // `client` is signed in; its user becomes the device's signed-in user (the store owner).
  explicit SyncDevice(std::unique_ptr<BackendClient> client);

  QString storeId() const { return auth.activeUserId(); }
  void queue(const QString& table, const QString& operation, const QString& recordId, const QJsonObject& payload);
  void cache(const QString& table, const QJsonObject& record);
  QStringList push();
  // Every queue row, synced ones included, oldest first: "id", "record_id", "retry_count", "is_synced".
  QList<QVariantMap> queueRows();

  TemporaryStore store;
  std::unique_ptr<BackendClient> client;
  AuthService auth;
  std::unique_ptr<SyncService> sync;
  QStringList requests;
};
