/*
 * Runs a real backend for a test program through scripts/backend, in a temporary folder and on a
 * port of its own, and talks to it over HTTP and a direct libpq connection. start() comes first:
 * it makes the folder and reads the address and keys that the requests, the token signing and the
 * later script runs depend on. Its database begins as a copy of a template kept for the current
 * server binary. m_running records whether the database is up and so decides what stop() and
 * restartServer() do, while a detached watcher cleans up after the program has ended.
 */
#include "local_backend_fixture.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include "core/jwt.h"

namespace {

QString repositoryRoot() {
  return QStringLiteral(ZELMORA_SOURCE_DIR);
}

// A process of its own that outlives this one: once this test program ends, however it ends (an abort, a crash, the
// test runner's time-out), it stops the backend and removes its folder, so no server or database is left running.
void watchOver(const QString& backendDir, quint16 port) {
  QProcess watcher;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Passed by environment because both the script's stop and the rm in the command below read the
  // folder from there.
  environment.insert(QStringLiteral("ZELMORA_BACKEND_DIR"), backendDir);
  environment.insert(QStringLiteral("ZELMORA_BACKEND_PORT"), QString::number(port));
  watcher.setProcessEnvironment(environment);
  // Not the test's own output: the test runner waits for that to close.
  watcher.setStandardInputFile(QProcess::nullDevice());
  watcher.setStandardOutputFile(QProcess::nullDevice());
  watcher.setStandardErrorFile(QProcess::nullDevice());
  // A session of its own keeps the watcher out of the test's process group, so a signal that ends
  // the whole group does not end it too.
  watcher.setProgram(QStringLiteral("setsid"));
  // bash takes the first argument after the command as $0, so "watch" is just a label; $1 is this
  // program's process id and $2 the script's path. tail returns once that process is gone, and
  // only then do the stop and the removal run, in that order.
  watcher.setArguments({QStringLiteral("bash"), QStringLiteral("-c"),
                        QStringLiteral("tail --pid=\"$1\" -f /dev/null; \"$2\" stop; rm -rf \"$ZELMORA_BACKEND_DIR\""),
                        QStringLiteral("watch"), QString::number(QCoreApplication::applicationPid()),
                        repositoryRoot() + QStringLiteral("/scripts/backend")});
  watcher.startDetached();
}

// Port 0 makes the system choose a free port. The probe gives it up on return, so that the backend
// can listen on it.
quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Runs scripts/backend on the backend in `dir` listening on `port`; false with `error` set when it fails.
bool runBackendScript(const QString& dir, quint16 port, const QStringList& arguments, const QStringList& env,
                      QByteArray* output, QString* error) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ZELMORA_BACKEND_DIR"), dir);
  environment.insert(QStringLiteral("ZELMORA_BACKEND_PORT"), QString::number(port));
  environment.insert(QStringLiteral("ZELMORA_BACKEND_BIN"), QStringLiteral(ZELMORA_BACKEND_BIN));
  // Split at the first '=' only: "A=b=c" sets A to "b=c". Inserted last, these entries replace
  // settings of the same name from above.
  for (const QString& entry : env)
    environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  process.setProcessEnvironment(environment);
  process.start(repositoryRoot() + QStringLiteral("/scripts/backend"), arguments);
  // waitForFinished is also false when the script could not be started. One still running after
  // three minutes counts as failed and is killed when `process` is destroyed.
  if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    *error = QStringLiteral("scripts/backend %1 failed: %2")
                 .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAllStandardError()));
    return false;
  }
  if (output) *output = process.readAllStandardOutput();
  return true;
}

// The folder of a stopped backend whose database this build's server has set up: made by the first test program
// of the build that needs it and copied by every one, since a new cluster and its migrations take seconds and a copy
// a fraction of one. A new server makes a new one; empty with `error` set when it could not be made.
QString backendTemplate(QString* error) {
  const QFileInfo server(QStringLiteral(ZELMORA_BACKEND_BIN));
  // Modification time and size stand for the build: a server of 5000 bytes changed at
  // 1700000000000 ms gives "1700000000000-5000", and a rebuilt one gets another name.
  const QString name = QStringLiteral("%1-%2").arg(server.lastModified().toMSecsSinceEpoch()).arg(server.size());
  QDir templates(QStringLiteral(ZELMORA_BACKEND_TEMPLATES));
  if (QFileInfo::exists(templates.filePath(name + QStringLiteral("/pg/PG_VERSION")))) return templates.filePath(name);

  QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/zb-XXXXXX"));
  const quint16 port = freePort();
  // Watched before the start, so a program that ends halfway through the set-up leaves nothing
  // behind either.
  watchOver(staging.path(), port);
  // The stop has to come before the copy: files taken from under a running database may not fit
  // together.
  if (!runBackendScript(staging.path(), port, {QStringLiteral("start")}, {}, nullptr, error) ||
      !runBackendScript(staging.path(), port, {QStringLiteral("stop")}, {}, nullptr, error))
    return {};
  for (const QString& old : templates.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // Compared by prefix, not equality: another program may be filling its "<name>.partial-<pid>"
    // folder right now, and that must survive.
    if (!old.startsWith(name)) QDir(templates.filePath(old)).removeRecursively();
  }
  // Copied beside its place and renamed into it, so programs starting together never copy half of one; when another
  // program's is there first, this one goes.
  templates.mkpath(QStringLiteral("."));
  // The process id keeps programs that build the same template at once out of each other's
  // folders.
  const QString partial =
      templates.filePath(name + QStringLiteral(".partial-") + QString::number(QCoreApplication::applicationPid()));
  templates.mkpath(partial);
  const int copied = QProcess::execute(
      QStringLiteral("cp"),
      {QStringLiteral("-a"), staging.path() + QStringLiteral("/pg"), partial + QStringLiteral("/pg")});
  if (copied != 0 || !templates.rename(partial, name)) QDir(partial).removeRecursively();
  // The folder decides, not the result of the rename, since a template put there by another
  // program serves just as well.
  if (QFileInfo::exists(templates.filePath(name + QStringLiteral("/pg/PG_VERSION")))) return templates.filePath(name);
  *error = QStringLiteral("the backend's template could not be kept in ") + templates.path();
  return {};
}

}  // namespace

// The script needs the backend's folder to stop it, so this happens here, before the members are
// destroyed.
LocalBackendFixture::~LocalBackendFixture() {
  stop();
}

// Needs the folder and port that start() sets. `env` follows m_databaseEnv, so the caller's value
// wins where both name the same setting.
bool LocalBackendFixture::runScript(const QStringList& arguments, const QStringList& env, QByteArray* output) {
  return runBackendScript(m_dir->path(), m_port, arguments, m_databaseEnv + env, output, &m_error);
}

bool LocalBackendFixture::start(const QStringList& env) {
  const QString made = backendTemplate(&m_error);
  if (made.isEmpty()) return false;
  // Kept in a member so that later script runs, a restart among them, get the same database
  // settings.
  m_databaseEnv = {QStringLiteral("ZELMORA_BACKEND_TEMPLATE=") + made, QStringLiteral("ZELMORA_BACKEND_THROWAWAY=1")};
  m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zb-XXXXXX"));
  m_port = freePort();
  watchOver(m_dir->path(), m_port);
  QByteArray output;
  if (!runScript({QStringLiteral("start")}, env, &output)) return false;
  // Set before the settings are checked, so that stop() still shuts the backend down when this
  // method returns false below.
  m_running = true;
  // The script prints NAME=value lines; 13 and 18 are the lengths of the two names with their '='.
  for (const QByteArray& line : output.split('\n')) {
    if (line.startsWith("SUPABASE_URL=")) m_url = QString::fromUtf8(line.mid(13));
    if (line.startsWith("SUPABASE_ANON_KEY=")) m_anonKey = line.mid(18);
  }
  QFile keys(m_dir->path() + QStringLiteral("/keys.json"));
  keys.open(QIODevice::ReadOnly);
  // A missing or unreadable keys.json gives an empty object, hence an empty m_secret, which the
  // check below turns into a failure.
  const QJsonObject k = QJsonDocument::fromJson(keys.readAll()).object();
  m_secret = k.value(QStringLiteral("jwt_secret")).toString().toUtf8();
  m_serviceRoleKey = k.value(QStringLiteral("service_role_key")).toString().toUtf8();
  if (m_url.isEmpty() || m_anonKey.isEmpty() || m_secret.isEmpty()) {
    m_error = QStringLiteral("scripts/backend start printed no settings: ") + QString::fromUtf8(output);
    return false;
  }
  return true;
}

// Needs an earlier start(), whose folder and port it uses again. The `env` given to start() is not
// remembered: settings still wanted have to be passed once more.
bool LocalBackendFixture::restartServer(const QStringList& env) {
  // Over a running database the server alone; after stop() the whole start, the database with it. The settings the
  // whole start prints stay those of the first.
  const QStringList start = m_running ? QStringList{QStringLiteral("start"), QStringLiteral("server")}
                                      : QStringList{QStringLiteral("start")};
  if (!runScript(start, env)) return false;
  m_running = true;
  return true;
}

void LocalBackendFixture::stopServer() {
  // m_running stays true because the database is still up; that is what makes the next
  // restartServer() start the server alone.
  if (m_running) runScript({QStringLiteral("stop"), QStringLiteral("server")}, {});
}

void LocalBackendFixture::stop() {
  // Closed first, so that this program holds no session on the database while it is being stopped.
  closeOwnerConnection();
  if (m_running) runScript({QStringLiteral("stop")}, {});
  // A further call, such as the destructor's after an explicit stop(), then skips the script.
  m_running = false;
}

// Blocks the caller in a local event loop until the reply has finished or 30 seconds have passed.
// Events of the test program are still handled meanwhile.
HttpReply LocalBackendFixture::request(const QByteArray& method, const QString& path, const QByteArray& body,
                                       const QByteArray& bearer, const HeaderList& headers) const {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl::fromEncoded((m_url + path).toUtf8(), QUrl::StrictMode));
  // Redirects are not followed, so a test sees the redirect's own status and headers.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("apikey", m_anonKey);
  request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_anonKey : bearer));
  if (!body.isEmpty()) request.setRawHeader("Content-Type", "application/json");
  // Applied last, because setRawHeader replaces: a caller can override the key, authorization or
  // content type set above.
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  HttpReply out;
  // Without any answer from the server the attribute is missing and the status is 0.
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = reply->readAll();
  // Names are stored in lower case, so "Content-Range" has to be looked up as "content-range".
  for (const auto& [name, value] : reply->rawHeaderPairs()) out.headers.insert(name.toLower(), value);
  reply->deleteLater();
  return out;
}

// `path` is what follows /rest/v1/, query included. A null document sends neither body nor content
// type, while an empty object is sent as "{}".
HttpReply LocalBackendFixture::rest(const QByteArray& method, const QString& path, const QJsonDocument& body,
                                    const QByteArray& bearer, const HeaderList& headers) const {
  return request(method, QStringLiteral("/rest/v1/") + path,
                 body.isNull() ? QByteArray() : body.toJson(QJsonDocument::Compact), bearer, headers);
}

LocalBackendFixture::Account LocalBackendFixture::signUp(const QString& email, const QString& password) {
  const HttpReply r = request(
      "POST", QStringLiteral("/auth/v1/signup"),
      QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson());
  const QJsonObject o = r.object();
  // A refused sign-up is only logged; the caller gets an account with empty tokens.
  if (!o.contains(QStringLiteral("access_token")))
    qWarning() << "sign-up of" << email << "answered" << r.status << r.body;
  return Account{o.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(), email,
                 o.value(QStringLiteral("access_token")).toString().toUtf8(),
                 o.value(QStringLiteral("refresh_token")).toString()};
}

// Unlike signUp(), this logs nothing on refusal, so a test can try a wrong password and recognise
// the failure by the empty access token.
LocalBackendFixture::Account LocalBackendFixture::signIn(const QString& email, const QString& password) const {
  const HttpReply r = request(
      "POST", QStringLiteral("/auth/v1/token?grant_type=password"),
      QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson());
  const QJsonObject o = r.object();
  return Account{o.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(), email,
                 o.value(QStringLiteral("access_token")).toString().toUtf8(),
                 o.value(QStringLiteral("refresh_token")).toString()};
}

QList<QJsonObject> LocalBackendFixture::outbox() const {
  QList<QJsonObject> mails;
  QFile file(m_dir->path() + QStringLiteral("/outbox.jsonl"));
  // No file counts as no mail.
  if (!file.open(QIODevice::ReadOnly)) return mails;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // Each line is one JSON object; the split leaves an empty piece after the last newline, which
    // is skipped.
    if (!line.trimmed().isEmpty()) mails << QJsonDocument::fromJson(line).object();
  }
  return mails;
}

// Opened on first use and shared by later queries. The result may be a failed connection, so
// callers check it; sql() does so through PQsendQuery.
pg_conn* LocalBackendFixture::ownerConnection() const {
  if (m_owner && PQstatus(m_owner) == CONNECTION_OK) return m_owner;
  if (m_owner) PQfinish(m_owner);
  // To libpq a host that is an absolute path means the folder of a Unix socket, so this does not
  // go through the backend's HTTP port.
  const QByteArray info =
      "host='" + (m_dir->path() + QStringLiteral("/pg")).toUtf8() + "' user=postgres dbname=postgres";
  m_owner = PQconnectdb(info.constData());
  if (PQstatus(m_owner) != CONNECTION_OK) qWarning() << "the database refused the owner:" << PQerrorMessage(m_owner);
  return m_owner;
}

void LocalBackendFixture::closeOwnerConnection() const {
  if (m_owner) PQfinish(m_owner);
  // Without this the next ownerConnection() would examine a connection already freed.
  m_owner = nullptr;
}

// Gives rows as lines and columns joined by '|': the rows (1, a) and (2, b) become "1|a" and
// "2|b". A NULL reads as empty text, and the whole result is trimmed.
QString LocalBackendFixture::sql(const QString& query) const {
  // A connection the database dropped (it was restarted meanwhile) is opened again, and the query sent once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    pg_conn* connection = ownerConnection();
    if (!PQsendQuery(connection, query.toUtf8().constData())) {
      closeOwnerConnection();
      continue;
    }
    QStringList rows;
    // libpq takes no new command until PQgetResult has returned null. A text with several
    // statements yields a result for each, and their rows end up in one list.
    while (PGresult* result = PQgetResult(connection)) {
      if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int row = 0; row < PQntuples(result); ++row) {
          QStringList values;
          for (int column = 0; column < PQnfields(result); ++column)
            values << QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
          rows << values.join(QLatin1Char('|'));
        }
      } else if (PQresultStatus(result) != PGRES_COMMAND_OK && PQstatus(connection) == CONNECTION_OK) {
        // Only logged: the caller still gets the rows of the statements before it. A lost
        // connection is not reported here, as the check after the loop deals with it.
        qWarning() << "the query failed:" << query << PQresultErrorMessage(result);
      }
      PQclear(result);
    }
    // A connection still good here means the answer is complete. Otherwise the rows read so far
    // are dropped and the next round starts afresh.
    if (PQstatus(connection) == CONNECTION_OK) return rows.join(QLatin1Char('\n')).trimmed();
    closeOwnerConnection();
  }
  qWarning() << "the database could not be reached for:" << query;
  return {};
}

bool LocalBackendFixture::makeAdmin(const QString& email) {
  return runScript({QStringLiteral("admin"), email}, {});
}

bool LocalBackendFixture::setJoinFailure(const QString& mode, int count) const {
  const QJsonObject body{{QStringLiteral("mode"), mode}, {QStringLiteral("count"), count}};
  // The service role key is sent as bearer and again as apikey, where it replaces the anonymous
  // key that request() sets by default.
  return request("PUT", QStringLiteral("/realtime/v1/api/join-failure"), QJsonDocument(body).toJson(), m_serviceRoleKey,
                 {{"apikey", m_serviceRoleKey}})
             .status == 200;
}

// Signs with the secret start() read from keys.json, so a test can choose claims that a sign-in
// would not hand out, such as an expiry in the past.
QByteArray LocalBackendFixture::signToken(const QJsonObject& claims) const {
  return jwt::sign(claims, m_secret);
}
