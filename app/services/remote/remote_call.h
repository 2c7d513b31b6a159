#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

#include "app_export.h"

class BackendClient;
class LocalDbService;

// What the remote store's services share. Each reads and writes backend tables directly, instead of going through
// the record cache and the queue, and needs a connection when it runs: nothing is queued for later. Rows are
// confined to the store by the backend's row-level security.
namespace RemoteCall {

// The signed-in store's id, asked at each call; empty while no store is signed in.
using StoreId = std::function<QString()>;

// The backend client, or the error every call gives without one.
BackendClient& client(const QPointer<BackendClient>& client);
// "[component] <operation> error: <reason>" under the backend's category.
void logFailure(const char* component, const char* operation, const std::exception& error);
// The text a screen shows for a failure: the application's own message, else the exception's.
QString textOf(const std::exception& error);
QString newId();
// Puts rows the backend accepted into the local record cache, without a queued operation; nothing without a store.
QCoro::Task<void> mirror(QPointer<LocalDbService> localDb, QString table, QJsonArray rows);

template <typename Model>
QList<Model> modelsOf(const QJsonArray& rows) {
  QList<Model> models;
  models.reserve(rows.size());
  for (const QJsonValue& row : rows) models.append(Model::fromMap(row.toObject()));
  return models;
}

}  // namespace RemoteCall
