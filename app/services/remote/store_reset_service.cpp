/*
 * Asks the backend to empty the chosen groups of data and reports the outcome as text. The store
 * id only decides whether the call is made; it is not among the arguments sent.
 */
#include "services/remote/store_reset_service.h"

#include <QJsonObject>

#include "services/backend/backend_client.h"

using namespace RemoteCall;

StoreResetService::StoreResetService(BackendClient* client, RemoteCall::StoreId storeId, QObject* parent)
    : QObject(parent), m_client(client), m_storeId(std::move(storeId)) {}

QCoro::Task<std::optional<QString>> StoreResetService::resetAllData(bool persons, bool products, bool transactions) {
  QString store = m_storeId();
  // A session whose profile is not loaded yet still names its account.
  if (store.isEmpty() && m_client && m_client->auth()->currentUser()) store = m_client->auth()->currentUser()->id;
  if (store.isEmpty()) co_return QStringLiteral("User not authenticated");
  try {
    const QJsonObject arguments{{QStringLiteral("p_persons"), persons},
                                {QStringLiteral("p_products"), products},
                                {QStringLiteral("p_transactions"), transactions}};
    co_await client(m_client).rpc(QStringLiteral("reset_store_data"), arguments);
  } catch (const std::exception& error) {
    // The error's text goes straight to the caller and is not logged here. A missing client also
    // ends up here, through the exception client() throws.
    co_return textOf(error);
  }
  co_return std::nullopt;
}
