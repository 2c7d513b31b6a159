#include "local_backend.h"

#include <QWebSocket>
#include <stdexcept>

#include "core/database_setup.h"

LocalBackend::LocalBackend(ServerConfig config) : m_config(std::move(config)) {
  m_keys = ProjectKeys::loadOrCreate(m_config.keysPath());
  m_admin = std::make_unique<PgConnection>(connectionInfo(m_config, QStringLiteral("postgres")));
  applyMigrations(*m_admin);
  m_api = std::make_unique<PgConnection>(connectionInfo(m_config, QStringLiteral("authenticator")));
  m_catalog.load(*m_api);
  m_rest = std::make_unique<RestService>(*m_api, m_catalog, m_keys, m_config);
  m_auth = std::make_unique<AuthService>(*m_admin, m_keys, m_config);
  m_router.addService(QStringLiteral("/rest/v1"), [this](const HttpRequest& r) { return m_rest->handle(r); });
  m_router.addService(QStringLiteral("/auth/v1"), [this](const HttpRequest& r) { return m_auth->handle(r); });
  m_storage = std::make_unique<StorageService>(*m_api, m_keys);
  m_router.addService(QStringLiteral("/storage/v1"), [this](const HttpRequest& r) { return m_storage->handle(r); });
  m_realtime = std::make_unique<RealtimeHub>(*m_api, m_keys, connectionInfo(m_config, QStringLiteral("authenticator")));
  m_realtime->start();
  m_router.addService(QStringLiteral("/realtime/v1"),
                      [this](const HttpRequest& r) { return m_realtime->handleHttp(r); });
  m_router.addWebSocketService(RealtimeHub::socketPath(),
                               [this](std::unique_ptr<QWebSocket> socket) { m_realtime->accept(std::move(socket)); });
}

quint16 LocalBackend::start() {
  const quint16 port = m_router.listen(m_config.port);
  if (port == 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(m_config.port));
  return port;
}

QString LocalBackend::connectionInfo(const ServerConfig& config, const QString& user) {
  // The cluster listens only on a socket inside the data folder; the session speaks UTC like a hosted project.
  QString dir = config.pgSocketDir();
  dir.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
  return QStringLiteral(
             "host='%1' port=5432 dbname=postgres user=%2 options='-c TimeZone=UTC' "
             "application_name=zelmora-backend")
      .arg(dir, user);
}
