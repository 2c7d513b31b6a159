/*
 * Helpers the remote services call around each request: a checked way to the client, logging and
 * wording of failures, new ids, and the copy of accepted rows into the local cache.
 */
#include "services/remote/remote_call.h"

#include <QUuid>

#include "core/errors.h"
#include "core/logging.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"

namespace RemoteCall {

BackendClient& client(const QPointer<BackendClient>& client) {
  // The pointer turns null when the client is destroyed, so it is checked anew at each call.
  if (!client) throw BackendError(QStringLiteral("لا يوجد اتصال مهيأ بالخادم."), QStringLiteral("configuration"));
  return *client;
}

void logFailure(const char* component, const char* operation, const std::exception& error) {
  qCWarning(lcBackend).noquote() << QStringLiteral("[%1]").arg(QLatin1String(component))
                                 << QLatin1String(operation) + QStringLiteral(" error: ") +
                                        QString::fromUtf8(error.what());
}

QString textOf(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->message();
  return QString::fromUtf8(error.what());
}

QString newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The arguments are taken by value because the coroutine suspends between rows and must own them.
QCoro::Task<void> mirror(QPointer<LocalDbService> localDb, QString table, QJsonArray rows) {
  for (const QJsonValue& row : rows) {
    // Tested before every row, since the database may be destroyed during the previous write.
    if (!localDb) co_return;
    const QJsonObject record = row.toObject();
    co_await localDb->updateCacheRecord(table, record.value(QStringLiteral("id")).toString(), record);
  }
}

}  // namespace RemoteCall
