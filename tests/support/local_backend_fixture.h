#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct pg_conn;

struct HttpReply {
  int status = 0;
  QByteArray body;
  QHash<QByteArray, QByteArray> headers;  // names in lower case

  QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
  QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
  QByteArray header(const char* name) const { return headers.value(QByteArray(name)); }
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// A throwaway local backend for one test program: its own PostgreSQL cluster and server in a temporary folder on
// a free loopback port, started through scripts/backend exactly as a developer starts it. The cluster is a copy of
// one the same server set up before, and flushes nothing to disk.
class LocalBackendFixture {
 public:
  ~LocalBackendFixture();

  // Starts the cluster and the server; `env` adds ZELMORA_BACKEND_* settings. False with `error()` on failure.
  bool start(const QStringList& env = {});
  // Restarts the server with other settings (and the database, after stop()); the data stays. The server alone is
  // started again as `scripts/backend start server` does, without the installation check and the settings' print.
  bool restartServer(const QStringList& env);
  // Stops the server alone, which is all an application sees of a backend going away; the database keeps running,
  // so restartServer has only the server to start again.
  void stopServer();
  void stop();
  QString error() const { return m_error; }

  QString url() const { return m_url; }
  QByteArray anonKey() const { return m_anonKey; }
  QByteArray serviceRoleKey() const { return m_serviceRoleKey; }
  QString dataDir() const { return m_dir ? m_dir->path() : QString(); }

  // One request with the anon key as apikey; `bearer` replaces the key in Authorization.
  HttpReply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QByteArray& bearer = {}, const HeaderList& headers = {}) const;
  HttpReply rest(const QByteArray& method, const QString& path, const QJsonDocument& body, const QByteArray& bearer,
                 const HeaderList& headers = {}) const;

  struct Account {
    QString id;
    QString email;
    QByteArray accessToken;
    QString refreshToken;
  };
  // Signs up (confirmed at once) and signs in.
  Account signUp(const QString& email, const QString& password = QStringLiteral("secret-pass"));
  Account signIn(const QString& email, const QString& password = QStringLiteral("secret-pass")) const;

  // The mails the server wrote, oldest first.
  QList<QJsonObject> outbox() const;
  // One SQL query as the database owner (for checks no API caller may make); the rows, one per line, their values
  // parted by "|" (as psql -At prints them). Several statements in one query run in one transaction, and the rows of
  // each are listed.
  QString sql(const QString& query) const;
  bool makeAdmin(const QString& email);
  // How the realtime server answers the next `count` joins (all of them for -1): "error", "timeout" (no answer) or
  // "none"; false when the switch was refused.
  bool setJoinFailure(const QString& mode, int count = -1) const;
  // A token signed with this backend's secret, e.g. one that has expired.
  QByteArray signToken(const QJsonObject& claims) const;

 private:
  bool runScript(const QStringList& arguments, const QStringList& env, QByteArray* output = nullptr);
  // The owner's connection of sql(), opened at the first query and kept; closed when the database stops.
  pg_conn* ownerConnection() const;
  void closeOwnerConnection() const;
  std::unique_ptr<QTemporaryDir> m_dir;
  quint16 m_port = 0;
  QString m_url;
  QByteArray m_anonKey;
  QByteArray m_serviceRoleKey;
  QByteArray m_secret;
  QString m_error;
  bool m_running = false;
  // The template the database is copied from, and that it keeps nothing on disk: for every start of scripts/backend.
  QStringList m_databaseEnv;
  mutable pg_conn* m_owner = nullptr;
};
