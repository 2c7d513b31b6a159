/*
 * Builds the parts of the backend client around one shared transport and sends remote procedure
 * calls through the authentication client.
 */
#include "services/backend/backend_client.h"

#include <QJsonDocument>

#include "services/backend/rest_encoding.h"

// Members initialise in declaration order, so m_transport and m_auth must stay declared before the
// members that take their addresses.
BackendClient::BackendClient(SupabaseConfig config, std::shared_ptr<CredentialStore> credentials, QObject* parent)
    : QObject(parent),
      m_transport(std::move(config)),
      m_auth(&m_transport, std::move(credentials)),
      m_storage(&m_transport, &m_auth),
      m_realtime(&m_transport, &m_auth) {}

QCoro::Task<QJsonValue> BackendClient::rpc(QString function, QJsonObject arguments) {
  const BackendCall call{"POST",
                         QStringLiteral("/rest/v1/rpc/") + RestEncoding::percent(function),
                         {},
                         QJsonDocument(arguments).toJson(QJsonDocument::Compact)};
  const BackendReply reply = co_await m_auth.authorizedSend(call);
  co_return reply.json();
}
