#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

#include "local_backend_fixture.h"

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Sends a request head, then `bodyBytes` of zeros as fast as the server takes them (as chunks or after a length),
// until all is sent or the server closes, and reads the answer. Holds at most a few MiB itself.
class RawUpload : public QObject {
 public:
  RawUpload(const QUrl& server, const QByteArray& head, qint64 bodyBytes, bool chunked)
      : m_bodyBytes(bodyBytes), m_chunked(chunked) {
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &RawUpload::pump);
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
      m_received += m_socket.readAll();
      if (m_sent == m_bodyBytes && answered()) finish();
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, &RawUpload::finish);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &RawUpload::finish);
    connect(&m_socket, &QTcpSocket::connected, this, [this, head] {
      m_socket.write(head);
      pump();
    });
    m_socket.connectToHost(server.host(), quint16(server.port()));
  }

  bool done() const { return m_done; }
  // Waits until the upload has ended: all sent and answered, or closed by the server.
  void wait() {
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
      if (m_done) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!m_done) loop.exec();
  }
  int status() const {
    const QList<QByteArray> statusLine = m_received.left(m_received.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/1.") ? statusLine[1].toInt() : 0;
  }
  QJsonObject body() const {
    const qsizetype end = m_received.indexOf("\r\n\r\n");
    return end < 0 ? QJsonObject() : QJsonDocument::fromJson(m_received.mid(end + 4)).object();
  }

 private:
  bool answered() const {
    const qsizetype end = m_received.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = m_received.left(end).toLower();
    const qsizetype length = head.indexOf("content-length: ");
    return length < 0 || m_received.size() - end - 4 >= head.mid(length + 16).split('\r').first().toLongLong();
  }
  void pump() {
    const QByteArray zeros(kMiB, '\0');
    while (m_sent < m_bodyBytes && m_socket.bytesToWrite() < 4 * kMiB &&
           m_socket.state() == QTcpSocket::ConnectedState) {
      const qint64 n = std::min<qint64>(zeros.size(), m_bodyBytes - m_sent);
      if (m_chunked) m_socket.write(QByteArray::number(n, 16) + "\r\n");
      m_socket.write(zeros.left(n));
      if (m_chunked) m_socket.write("\r\n");
      m_sent += n;
    }
    if (m_sent == m_bodyBytes && m_chunked && !m_ended) {
      m_socket.write("0\r\n\r\n");
      m_ended = true;
    }
    if (m_sent == m_bodyBytes && answered()) finish();
  }
  void finish() {
    if (m_socket.isOpen()) m_received += m_socket.readAll();
    m_done = true;
  }

  QTcpSocket m_socket;
  const qint64 m_bodyBytes;
  const bool m_chunked;
  qint64 m_sent = 0;
  bool m_ended = false;
  bool m_done = false;
  QByteArray m_received;
};

}  // namespace

// Clients that send too much, too deep or too many at once: the server refuses them early and keeps serving
// everyone else.
class HostileClientsTest : public QObject {
  Q_OBJECT

 private:
  LocalBackendFixture m_backend;
  LocalBackendFixture::Account m_owner;
  QNetworkAccessManager m_reader;

  QByteArray head(const QByteArray& requestLine, const HeaderList& headers) const {
    QByteArray out = requestLine + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    return out + "\r\n";
  }
  // The server's memory in KiB: what it holds now and the most it ever held.
  qint64 serverMemory(const char* field) const {
    QFile pid(m_backend.dataDir() + QStringLiteral("/server.pid"));
    if (!pid.open(QIODevice::ReadOnly)) return -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid.readAll().trimmed())));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
  }
  // A read on the kept connection; its time in ms, or a large number when it failed.
  qint64 timedRead() {
    QNetworkRequest request(QUrl(m_backend.url() + QStringLiteral("/rest/v1/products?select=id&limit=1")));
    request.setRawHeader("apikey", m_backend.anonKey());
    request.setRawHeader("Authorization", "Bearer " + m_owner.accessToken);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = m_reader.get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->deleteLater();
    return ok ? clock.elapsed() : std::numeric_limits<qint64>::max();
  }
  bool plainReadWorks() const {
    return m_backend.rest("GET", QStringLiteral("products?select=id&limit=1"), {}, m_owner.accessToken).status == 200;
  }

 private slots:
  void initTestCase() {
    // The address sanitizer keeps freed memory aside for a while; without that, the server's peak memory shows only
    // what it held.
    QVERIFY2(m_backend.start({QStringLiteral("ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0")}),
             qPrintable(m_backend.error()));
    m_owner = m_backend.signUp(QStringLiteral("owner@hostile.example"));
    QVERIFY(!m_owner.accessToken.isEmpty());
  }

  void keylessUploadIsRefusedBeforeItsBodyIsRead() {
    QVERIFY(plainReadWorks());
    const qint64 peakBefore = serverMemory("VmHWM:");
    QVERIFY(peakBefore > 0);
    RawUpload upload(QUrl(m_backend.url()),
                     head("POST /storage/v1/object/logos/logo_x_1.png",
                          {{"Content-Type", "image/png"}, {"Content-Length", QByteArray::number(300 * kMiB)}}),
                     300 * kMiB, false);
    upload.wait();
    QCOMPARE(upload.status(), 401);
    QCOMPARE(upload.body().value(QStringLiteral("message")).toString(), QStringLiteral("No API key found in request"));
    // The server never held the body: its peak memory stayed where it was.
    QVERIFY2(serverMemory("VmHWM:") - peakBefore < 32 * 1024,
             qPrintable(QStringLiteral("peak grew from %1 to %2 KiB").arg(peakBefore).arg(serverMemory("VmHWM:"))));
    QVERIFY(plainReadWorks());
  }

  void oversizedBodiesAreRefused_data() {
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stored");  // a query that counts what the request would have stored
    QTest::newRow("a 50 MB product row") << QByteArray("POST /rest/v1/products") << QByteArray("application/json")
                                         << 50 * kMiB << false << 413 << "select count(*) from public.products";
    QTest::newRow("a row sent in chunks past the limit")
        << QByteArray("POST /rest/v1/products") << QByteArray("application/json") << 2 * kMiB << true << 413
        << "select count(*) from public.products";
    QTest::newRow("a 50 MB sign-up") << QByteArray("POST /auth/v1/signup") << QByteArray("application/json")
                                     << 50 * kMiB << false << 413 << "select count(*) from auth.users";
    QTest::newRow("a 50 MB anonymous procedure call")
        << QByteArray("POST /rest/v1/rpc/email_for_phone") << QByteArray("application/json") << 50 * kMiB << false
        << 413 << "select 0";
    QTest::newRow("a logo past the bucket's size")
        << QByteArray("POST /storage/v1/object/logos/logo_x_2.png") << QByteArray("image/png") << 6 * kMiB << false
        << 400 << "select count(*) from storage.objects";
  }

  void oversizedBodiesAreRefused() {
    QFETCH(QByteArray, requestLine);
    QFETCH(QByteArray, contentType);
    QFETCH(qint64, bytes);
    QFETCH(bool, chunked);
    QFETCH(int, status);
    QFETCH(QString, stored);
    const QString before = m_backend.sql(stored);
    HeaderList headers{{"apikey", m_backend.anonKey()},
                       {"Authorization", "Bearer " + m_owner.accessToken},
                       {"Content-Type", contentType}};
    headers.append(chunked ? qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked"))
                           : qMakePair(QByteArray("Content-Length"), QByteArray::number(bytes)));
    RawUpload upload(QUrl(m_backend.url()), head(requestLine, headers), bytes, chunked);
    upload.wait();
    QCOMPARE(upload.status(), status);
    if (status == 400) QCOMPARE(upload.body().value(QStringLiteral("statusCode")).toString(), QStringLiteral("413"));
    QCOMPARE(m_backend.sql(stored), before);
    QVERIFY(plainReadWorks());
  }

  void oversizedHeadIsRefused() {
    const QByteArray hugePath = "GET /rest/v1/products?select=" + QByteArray(200 * 1024, 'a');
    RawUpload upload(QUrl(m_backend.url()), head(hugePath, {{"apikey", m_backend.anonKey()}}), 0, false);
    upload.wait();
    QCOMPARE(upload.status(), 431);
    QVERIFY(plainReadWorks());
  }

  // Last: the wrong passwords lock this address's sign-ins for a while.
  void plainReadStaysQuickUnderAttack() {
    std::vector<std::unique_ptr<QNetworkAccessManager>> attackers;
    QList<int> signInStatuses;
    const auto signIn = [&](const QString& password) {
      attackers.push_back(std::make_unique<QNetworkAccessManager>());
      QNetworkRequest request(QUrl(m_backend.url() + QStringLiteral("/auth/v1/token?grant_type=password")));
      request.setRawHeader("apikey", m_backend.anonKey());
      request.setRawHeader("Content-Type", "application/json");
      QNetworkReply* reply = attackers.back()->post(
          request,
          QJsonDocument(QJsonObject{{QStringLiteral("email"), m_owner.email}, {QStringLiteral("password"), password}})
              .toJson());
      connect(reply, &QNetworkReply::finished, this, [reply, &signInStatuses] {
        signInStatuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
      });
    };
    // The reads keep one connection, as a device does, so they time the server rather than new connections.
    for (int i = 0; i < 3; ++i) timedRead();
    for (int i = 0; i < 32; ++i) signIn(QStringLiteral("guess-%1").arg(i));
    RawUpload call(QUrl(m_backend.url()),
                   head("POST /rest/v1/rpc/email_for_phone", {{"apikey", m_backend.anonKey()},
                                                              {"Content-Type", "application/json"},
                                                              {"Content-Length", QByteArray::number(50 * kMiB)}}),
                   50 * kMiB, false);
    // The first answer shows the hashing under way.
    QTRY_VERIFY_WITH_TIMEOUT(!signInStatuses.isEmpty(), 10000);

    // The median of a few reads, so one scheduling hiccup of a loaded machine does not decide.
    QList<qint64> readMs;
    for (int i = 0; i < 5; ++i) readMs << timedRead();
    const int answeredDuringReads = int(signInStatuses.size());
    std::sort(readMs.begin(), readMs.end());
    QVERIFY2(readMs[2] < 200, qPrintable(QStringLiteral("reads took %1 ms").arg(readMs[2])));
    // The reads ran while the sign-ins were still being hashed.
    QVERIFY2(answeredDuringReads < 32, qPrintable(QStringLiteral("%1 sign-ins had finished").arg(answeredDuringReads)));

    QTRY_COMPARE_WITH_TIMEOUT(signInStatuses.size(), 32, 60000);
    call.wait();
    QCOMPARE(call.status(), 413);
    for (int status : std::as_const(signInStatuses)) QVERIFY(status == 400 || status == 429);
    // The address has used up its failed attempts: even the right password waits now.
    const HttpReply locked =
        m_backend.request("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                          QJsonDocument(QJsonObject{{QStringLiteral("email"), m_owner.email},
                                                    {QStringLiteral("password"), QStringLiteral("secret-pass")}})
                              .toJson());
    QCOMPARE(locked.status, 429);
    QCOMPARE(locked.object().value(QStringLiteral("error_code")).toString(), QStringLiteral("over_request_rate_limit"));
  }

  void cleanupTestCase() { m_backend.stop(); }
};

QTEST_GUILESS_MAIN(HostileClientsTest)
#include "tst_hostile_clients.moc"
