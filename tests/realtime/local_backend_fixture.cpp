/*
 * Runs a private backend through a script and talks to it over loopback HTTP. start comes first:
 * it picks the port, runs the script and reads the two keys from the temporary folder, and the
 * other calls depend on that port and those keys. Each HTTP call hands its reply to finish, which
 * waits in a local event loop and returns plain values, so tests read as straight-line code. The
 * destructor runs the script again to stop what start began.
 */
#include "local_backend_fixture.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

namespace {

// Listening on port 0 makes the system pick an unused port. The probe closes when it goes out of
// scope, which frees the number for the server.
quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

// A body that is not JSON, or is JSON but not an object, gives an empty object, so lookups on it
// yield empty values.
QJsonObject LocalBackendFixture::Reply::json() const {
  return QJsonDocument::fromJson(body).object();
}

// The destructor body runs before the members are destroyed, so the temporary folder still exists
// while the script stops the server.
LocalBackendFixture::~LocalBackendFixture() {
  if (m_started) runScript(QStringLiteral("stop"));
}

QString LocalBackendFixture::runScript(const QString& command) {
  QProcess script;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZELMORA_BACKEND_DIR"), m_dir.path());
  env.insert(QStringLiteral("ZELMORA_BACKEND_PORT"), QString::number(m_port));
  env.insert(QStringLiteral("ZELMORA_BACKEND_BIN"), QStringLiteral(ZELMORA_BACKEND_BIN));
  script.setProcessEnvironment(env);
  script.start(QStringLiteral(ZELMORA_SOURCE_DIR "/scripts/backend"), {command});
  // waitForFinished is also false when the script could not be started at all. The exit code means
  // something only after a normal exit, so the exit status is tested before it.
  if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
    return QStringLiteral("scripts/backend %1 failed: %2")
        .arg(command, QString::fromUtf8(script.readAllStandardError()));
  return {};
}

QString LocalBackendFixture::start() {
  if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
  m_port = freePort();
  const QString failure = runScript(QStringLiteral("start"));
  // Set before the failure is looked at, so a start that broke off halfway is still stopped by the
  // destructor.
  m_started = true;
  if (!failure.isEmpty()) return failure;
  QFile keys(m_dir.filePath(QStringLiteral("keys.json")));
  if (!keys.open(QIODevice::ReadOnly)) return QStringLiteral("the server wrote no keys");
  const QJsonObject map = QJsonDocument::fromJson(keys.readAll()).object();
  m_anonKey = map.value(QStringLiteral("anon_key")).toString().toUtf8();
  m_serviceKey = map.value(QStringLiteral("service_role_key")).toString().toUtf8();
  return {};
}

QUrl LocalBackendFixture::url(const QString& pathAndQuery) const {
  // The path is put in last, so percent signs in it, as in "%20", are not taken for placeholders.
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
}

LocalBackendFixture::Reply LocalBackendFixture::request(const QByteArray& method, const QString& pathAndQuery,
                                                        const QByteArray& body,
                                                        const QList<QPair<QByteArray, QByteArray>>& headers,
                                                        const QByteArray& bearer) {
  QNetworkRequest request(url(pathAndQuery));
  request.setRawHeader("apikey", m_anonKey);
  // Without a bearer the anon key doubles as the token, so the request goes out as nobody's
  // session.
  request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_anonKey : bearer));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // setRawHeader replaces a header of the same name, so the caller's headers, set last, override
  // the defaults above.
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  return finish(m_network.sendCustomRequest(request, method, body));
}

LocalBackendFixture::Reply LocalBackendFixture::fetch(const QString& pathAndQuery) {
  return finish(m_network.get(QNetworkRequest(url(pathAndQuery))));
}

LocalBackendFixture::Reply LocalBackendFixture::finish(QNetworkReply* reply) {
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Whichever comes first, the reply or ten seconds, ends the loop. With no HTTP answer the status
  // attribute is unset and the result's status is 0.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  Reply result;
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  for (const auto& [name, value] : reply->rawHeaderPairs()) result.headers.insert(name.toLower(), value);
  reply->deleteLater();
  return result;
}

// A refused sign-up does not raise an error here: the fields are missing from the answer, and the
// session comes back with an empty id and token for the caller to check.
LocalBackendFixture::Session LocalBackendFixture::signUp(const QString& email, const QString& password) {
  const Reply reply = request(
      "POST", QStringLiteral("/auth/v1/signup"),
      QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson());
  const QJsonObject session = reply.json();
  return Session{session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
                 session.value(QStringLiteral("access_token")).toString().toUtf8()};
}

LocalBackendFixture::Session LocalBackendFixture::signIn(const QString& email, const QString& password) {
  const Reply reply = request(
      "POST", QStringLiteral("/auth/v1/token?grant_type=password"),
      QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}).toJson());
  const QJsonObject session = reply.json();
  return Session{session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
                 session.value(QStringLiteral("access_token")).toString().toUtf8()};
}
