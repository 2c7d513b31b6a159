#include "local_backend.h"

#include <QThread>
#include <QWebSocket>
#include <stdexcept>

#include "core/database_setup.h"
#include "core/pg_connection.h"

namespace {

// Password hashing is slow on purpose: one account request at a time takes at most one processor, however many
// sign-ins arrive, and the failed ones of an address are soon refused without hashing.
constexpr int kAccountConnections = 1;

// Enough for the processors to stay busy while some requests wait on locks, few enough for a small machine.
int dataConnections() {
  return qBound(4, QThread::idealThreadCount(), 8);
}

}  // namespace

LocalBackend::LocalBackend(ServerConfig config) : m_config(std::move(config)) {
  m_keys = ProjectKeys::loadOrCreate(m_config.keysPath());
  m_rest = std::make_unique<RestService>(m_keys, m_config);
  m_auth = std::make_unique<AuthEndpoint>(m_keys, m_config);
  m_storage = std::make_unique<StorageService>(m_keys);
  {
    PgConnection owner(connectionInfo(m_config, QStringLiteral("postgres")));
    applyMigrations(owner);
    m_storage->loadBucketRules(owner);
  }
  m_dataPool =
      std::make_unique<DatabasePool>(connectionInfo(m_config, QStringLiteral("authenticator")), dataConnections());
  m_accountPool = std::make_unique<DatabasePool>(
      connectionInfo(m_config, QStringLiteral("postgres"), QStringLiteral("10s")), kAccountConnections);
  m_realtime =
      std::make_unique<RealtimeHub>(*m_dataPool, m_keys, connectionInfo(m_config, QStringLiteral("authenticator")));
  m_realtime->start();

  m_http.addService(
      QStringLiteral("/rest/v1"), [this](const HttpRequest& head) { return m_rest->admit(head); }, *m_dataPool,
      [this](const HttpRequest& r, PgConnection& db) { return m_rest->handle(r, db); });
  m_http.addService(
      QStringLiteral("/auth/v1"), [this](const HttpRequest& head) { return m_auth->admit(head); }, *m_accountPool,
      [this](const HttpRequest& r, PgConnection& db) { return m_auth->handle(r, db); });
  m_http.addService(
      QStringLiteral("/storage/v1"), [this](const HttpRequest& head) { return m_storage->admit(head); }, *m_dataPool,
      [this](const HttpRequest& r, PgConnection& db) { return m_storage->handle(r, db); });
  m_http.addLocalService(
      QStringLiteral("/realtime/v1"), [this](const HttpRequest& head) { return m_realtime->admit(head); },
      [this](const HttpRequest& r) { return m_realtime->handleHttp(r); });
  m_http.addWebSocketService(RealtimeHub::socketPath(),
                             [this](std::unique_ptr<QWebSocket> socket) { m_realtime->accept(std::move(socket)); });
}

LocalBackend::~LocalBackend() {
  m_dataPool.reset();
  m_accountPool.reset();
}

quint16 LocalBackend::start() {
  const quint16 port = m_http.listen(m_config.port);
  if (port == 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_config.port));
  return port;
}

QString LocalBackend::connectionInfo(const ServerConfig& config, const QString& user, const QString& statementTimeout) {
  // The cluster listens only on a socket inside the data folder; the session speaks UTC like a hosted project.
  QString dir = config.pgSocketDir();
  dir.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
  QString options = QStringLiteral("-c TimeZone=UTC");
  if (!statementTimeout.isEmpty()) options += QStringLiteral(" -c statement_timeout=") + statementTimeout;
  return QStringLiteral("host='%1' port=5432 dbname=postgres user=%2 options='%3' application_name=zelmora-backend")
      .arg(dir, user, options);
}
