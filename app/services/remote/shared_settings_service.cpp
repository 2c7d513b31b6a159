/*
 * Reads and upserts a store's `system_settings` rows, turning each failure into a result the
 * caller can act on. Each method asks for the store id once at its start and uses that copy in the
 * request. The reads ask again after a failure, to tell a real error from one caused by a changed
 * session.
 */
#include "services/remote/shared_settings_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/errors.h"
#include "core/logging.h"
#include "services/backend/backend_client.h"

using namespace RemoteCall;

SharedSettingsService::SharedSettingsService(BackendClient* client, RemoteCall::StoreId storeId, QObject* parent)
    : QObject(parent), m_client(client), m_storeId(std::move(storeId)) {}

QCoro::Task<std::optional<QString>> SharedSettingsService::getSetting(QString key) {
  const QString store = m_storeId();
  if (store.isEmpty()) co_return std::nullopt;
  // The service may be destroyed while the request runs, and the failure path below reads a
  // member, so it needs this guard.
  QPointer<SharedSettingsService> self(this);
  try {
    const std::optional<QJsonObject> row = co_await client(m_client)
                                               .from(QStringLiteral("system_settings"))
                                               .select(QStringLiteral("value"))
                                               .eq(QStringLiteral("user_id"), store)
                                               .eq(QStringLiteral("key"), key)
                                               .maybeSingle();
    // Going through a variant turns a number or boolean into text as well: a stored 5 comes back
    // as "5". A null value gives an empty text, which differs from having no row.
    if (row) co_return row->value(QStringLiteral("value")).toVariant().toString();
  } catch (const std::exception& error) {
    // A read that a sign-out overtook was refused with the session that ended; nobody waits for its value.
    if (!self || self->m_storeId() != store) co_return std::nullopt;
    qCWarning(lcBackend).noquote() << "[SharedSettingsService]"
                                   << QStringLiteral("Error getting setting ") + key + QStringLiteral(": ") +
                                          textOf(error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QHash<QString, QString>>> SharedSettingsService::getSettings() {
  const QString store = m_storeId();
  if (store.isEmpty()) co_return std::nullopt;
  QPointer<SharedSettingsService> self(this);
  try {
    const QJsonArray rows = co_await client(m_client)
                                .from(QStringLiteral("system_settings"))
                                .select(QStringLiteral("key,value"))
                                .eq(QStringLiteral("user_id"), store)
                                .execute();
    QHash<QString, QString> values;
    for (const QJsonValue& row : rows)
      values.insert(row[QLatin1String("key")].toString(), row[QLatin1String("value")].toVariant().toString());
    // A store without rows gives an empty table here, not none, so a caller can tell "nothing
    // saved" from "could not read".
    co_return values;
  } catch (const std::exception& error) {
    // As in getSetting: `self` is tested first, because asking for the store id needs the living
    // object.
    if (!self || self->m_storeId() != store) co_return std::nullopt;
    qCWarning(lcBackend).noquote() << "[SharedSettingsService]"
                                   << QStringLiteral("Error getting the settings: ") + textOf(error);
  }
  co_return std::nullopt;
}

QCoro::Task<SharedSettingsService::Saved> SharedSettingsService::saveSetting(QString key, QString value) {
  const QString store = m_storeId();
  if (store.isEmpty()) co_return Saved::NotSent;
  try {
    const QJsonObject row{
        {QStringLiteral("user_id"), store}, {QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    co_await client(m_client).from(QStringLiteral("system_settings")).upsert(row).execute();
    co_return Saved::Yes;
  } catch (const std::exception& error) {
    qCWarning(lcBackend).noquote() << "[SharedSettingsService]"
                                   << QStringLiteral("Error saving setting ") + key + QStringLiteral(": ") +
                                          textOf(error);
    // The rights of a signed-in account (403); an anonymous caller's refusal (401) says nothing of them.
    const auto* refusal = dynamic_cast<const BackendError*>(&error);
    // Both the status and the code must match. A 401 with code 42501, or a 403 with another code,
    // falls through to NotSent and may be tried again.
    if (refusal && refusal->status() == 403 && refusal->code() == QLatin1String("42501")) co_return Saved::Refused;
  }
  co_return Saved::NotSent;
}
