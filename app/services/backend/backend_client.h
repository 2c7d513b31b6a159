#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <memory>

#include "app_export.h"
#include "platform/credential_store.h"
#include "services/backend/auth_client.h"
#include "services/backend/backend_transport.h"
#include "services/backend/realtime_client.h"
#include "services/backend/storage_client.h"
#include "services/backend/supabase_config.h"
#include "services/backend/table_query.h"

// The application's one client of the backend: tables and remote procedures over REST, authentication and the
// session, file storage, and the realtime channels. SupabaseService::init makes it once per process from the `.env`
// configuration and registers it; services receive it at construction. Every request carries the project key and
// the signed-in user's token (see AuthClient for its renewal); every refusal arrives as a BackendError. With an
// invalid configuration every call fails with BackendConfigurationError, whose message a screen can show.
class APP_EXPORT BackendClient : public QObject {
  Q_OBJECT

 public:
  BackendClient(SupabaseConfig config, std::shared_ptr<CredentialStore> credentials, QObject* parent = nullptr);

  const SupabaseConfig& config() const { return m_transport.config(); }
  AuthClient* auth() { return &m_auth; }
  StorageClient* storage() { return &m_storage; }
  RealtimeClient* realtime() { return &m_realtime; }
  BackendTransport* transport() { return &m_transport; }

  TableQuery from(QString table) { return TableQuery(&m_auth, std::move(table)); }
  // Calls a remote procedure with named arguments; its result as JSON (null for a procedure without one).
  QCoro::Task<QJsonValue> rpc(QString function, QJsonObject arguments = {});

 private:
  BackendTransport m_transport;
  AuthClient m_auth;
  StorageClient m_storage;
  RealtimeClient m_realtime;
};
