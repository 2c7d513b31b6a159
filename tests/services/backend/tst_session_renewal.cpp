/*
 * Checks when a signed-in session survives a failed renewal and when it ends. A small HTTP server
 * on the loopback address plays the token endpoint, giving queued answers first and numbered
 * sessions after that. Each client test builds its own server and client and signs in, which uses
 * request 1, before it attaches the signal spy and queues any answers, so the sign-in is neither
 * refused nor counted as an event. The test of the pauses also fixes the clock and advances it by
 * hand, so that long waits pass at once.
 */
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "await_task.h"
#include "core/clock.h"
#include "core/errors.h"
#include "log_capture.h"
#include "memory_credential_store.h"
#include "services/backend/backend_client.h"

// QSignalSpy keeps signal arguments as QVariant, and the tests read the event back with
// value<AuthEvent>().
Q_DECLARE_METATYPE(AuthEvent)

namespace {

// The backend's token endpoint at the platform edge: the local backend never answers a renewal with 408, 429 or
// 5xx, so this stand-in answers each request with the next of its queued answers, or with a fresh session.
class TokenEndpointStandIn : public QObject {
 public:
  struct Answer {
    int status;
    QJsonObject body;
  };

  // Listens without naming a port, so the system picks a free one and url() is meaningful only
  // after construction.
  TokenEndpointStandIn() {
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal can stand for several waiting sockets, so the queue is emptied
      // each time.
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
  // Taken from the front, one per complete request of whatever kind, sign-in and sign-out
  // included. Once empty, requests are answered with a session.
  QList<Answer> answers;
  int requests = 0;

  // The generation is written into both tokens, so a test can tell which request produced the
  // session it holds. The lifetime of 3600 seconds is what the clock arithmetic below starts from.
  static QJsonObject session(int generation) {
    return {{"access_token", QStringLiteral("access-%1").arg(generation)},
            {"refresh_token", QStringLiteral("refresh-%1").arg(generation)},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"user", QJsonObject{{"id", "u-1"}, {"email", "till@shop.example"}}}};
  }

 private:
  // A request may arrive in pieces, so bytes gather per socket until headers and body are
  // complete. With the headers ending at byte 200 and a length of 50, it waits for 200 + 4 + 50 =
  // 254 bytes.
  void read(QTcpSocket* socket) {
    QByteArray& request = m_buffers[socket];
    request += socket->readAll();
    const qsizetype headersEnd = request.indexOf("\r\n\r\n");
    if (headersEnd < 0) return;
    qsizetype length = 0;
    for (const QByteArray& line : request.left(headersEnd).split('\n')) {
      // Header names ignore case. The name and its colon take 15 characters, and trimming drops
      // the carriage return left by splitting at the line feed. Without this header the length
      // stays 0.
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    }
    if (request.size() < headersEnd + 4 + length) return;
    // The reference above points into this hash, so it must not be used after the removal.
    m_buffers.remove(socket);
    ++requests;
    // Counted just before, so a session carries the number of its request, with refused requests
    // included in the numbering.
    const Answer answer = answers.isEmpty() ? Answer{200, session(requests)} : answers.takeFirst();
    const QByteArray body = QJsonDocument(answer.body).toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                  " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes only after the pending bytes are written. Each connection carries one answer, so the
    // next request starts with an empty buffer.
    socket->disconnectFromHost();
  }

  QTcpServer m_server;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

QJsonObject refusal(const char* code) {
  return {{"code", 400}, {"error_code", code}, {"msg", "refused"}};
}

}  // namespace

// The session's renewal: only a refusal of the renewal token ends it; a time-out, a rate limit or a server error
// keeps the account signed in, and the timer tries again after a pause that doubles.
class SessionRenewalTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after every test, failed ones too, so a fixed clock never reaches the next one.
  void cleanup() { Clock::reset(); }

  // Neither status nor code decides alone: 400 is final with "invalid_grant" but not with
  // "validation_failed", and "refresh_token_not_found" is final with 400 but not with 504. Status
  // 0 stands for no answer at all.
  void onlyARefusalOfTheTokenIsFinal_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("final");
    QTest::newRow("400 refresh token not found") << 400 << "refresh_token_not_found" << true;
    QTest::newRow("400 already used") << 400 << "refresh_token_already_used" << true;
    QTest::newRow("400 invalid grant") << 400 << "invalid_grant" << true;
    QTest::newRow("401 session not found") << 401 << "session_not_found" << true;
    QTest::newRow("403 user gone") << 403 << "user_not_found" << true;
    QTest::newRow("400 other") << 400 << "validation_failed" << false;
    QTest::newRow("408") << 408 << "request_timeout" << false;
    QTest::newRow("429") << 429 << "over_request_rate_limit" << false;
    QTest::newRow("500") << 500 << "unexpected_failure" << false;
    QTest::newRow("503") << 503 << "" << false;
    QTest::newRow("504 with a token code") << 504 << "refresh_token_not_found" << false;
    QTest::newRow("no answer") << 0 << "" << false;
  }

  void onlyARefusalOfTheTokenIsFinal() {
    QFETCH(int, status);
    QFETCH(QString, code);
    QTEST(AuthClient::isFinalRenewalRefusal(BackendError(QStringLiteral("refused"), code, status)), "final");
  }

  void aBusyServerKeepsTheSessionAndIsAskedAgainLater() {
    TokenEndpointStandIn server;
    BackendClient client(SupabaseConfig::fromVariables({{"SUPABASE_URL", server.url()}, {"SUPABASE_ANON_KEY", "k"}}),
                         std::make_shared<MemoryCredentialStore>());
    AuthClient* auth = client.auth();
    // Fixed before the sign-in, so that the token's expiry is reckoned from the same clock that is
    // advanced later.
    Clock::setFixed(QDateTime::currentDateTimeUtc());
    awaitTask(auth->signInWithPassword("till@shop.example", "secret-pass"));
    QCOMPARE(server.requests, 1);
    QSignalSpy events(auth, &AuthClient::authStateChanged);

    server.answers = {{429, {{"code", 429}, {"error_code", "over_request_rate_limit"}, {"msg", "Too many"}}},
                      {503, {{"message", "unavailable"}}},
                      {408, {{"message", "timeout"}}}};
    LogCapture log;
    // The server's count rises before the client has handled the answer. Waiting for the log line
    // makes sure the failure was processed before the clock moves on.
    const auto failures = [&log] { return log.linesStartingWith("[AuthClient] renewal failed").size(); };
    // The renewal timer fires a minute before the token expires.
    Clock::advance((3600 - 60) * 1000);
    QTRY_COMPARE(server.requests, 2);
    // After each failure the next try waits twice as long as the one before: 30 s, 60 s, 120 s.
    int asked = 2;
    // Stops one second short of the pause to show that nothing is sent early, then lets the last
    // second pass. For 30: after 29 seconds still 2 requests, after 30 the third.
    for (const int pause : {30, 60, 120}) {
      QTRY_COMPARE(failures(), asked - 1);
      Clock::advance((pause - 1) * 1000);
      QCoreApplication::processEvents();
      QCOMPARE(server.requests, asked);
      Clock::advance(1000);
      ++asked;
      QTRY_COMPARE(server.requests, asked);
    }
    QTRY_VERIFY(events.size() == 1);
    QVERIFY(auth->session());
    // Request 1 was the sign-in, 2 to 4 failed, and 5 found the queue empty and got a session. The
    // failures raised no event of their own.
    QCOMPARE(auth->session()->accessToken, QStringLiteral("access-5"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::TokenRefreshed);
  }

  void aRefusedTokenEndsTheSession() {
    TokenEndpointStandIn server;
    BackendClient client(SupabaseConfig::fromVariables({{"SUPABASE_URL", server.url()}, {"SUPABASE_ANON_KEY", "k"}}),
                         std::make_shared<MemoryCredentialStore>());
    AuthClient* auth = client.auth();
    awaitTask(auth->signInWithPassword("till@shop.example", "secret-pass"));
    QSignalSpy events(auth, &AuthClient::authStateChanged);
    // Both calls throw, but only the second answer ends the session: the rate limit leaves it and
    // its events untouched.
    server.answers = {{429, {{"error_code", "over_request_rate_limit"}}}, {400, refusal("refresh_token_not_found")}};

    QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(auth->refreshSession()));
    QVERIFY(auth->session());
    QVERIFY(events.isEmpty());
    QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(auth->refreshSession()));
    QVERIFY(!auth->session());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::SignedOut);
  }

  // A renewal asked for while the session is being signed out waits for the sign-out and then finds no session: it
  // never sends a renewal token the server is about to forget.
  void noRenewalRunsWhileTheSessionEnds() {
    TokenEndpointStandIn server;
    BackendClient client(SupabaseConfig::fromVariables({{"SUPABASE_URL", server.url()}, {"SUPABASE_ANON_KEY", "k"}}),
                         std::make_shared<MemoryCredentialStore>());
    AuthClient* auth = client.auth();
    awaitTask(auth->signInWithPassword("till@shop.example", "secret-pass"));
    QSignalSpy events(auth, &AuthClient::authStateChanged);

    // A QCoro task starts running when it is called, so the sign-out is already under way, though
    // not awaited, when the renewal is asked for.
    QCoro::Task<void> signOut = auth->signOut();
    QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(auth->refreshSession()));
    awaitTask(std::move(signOut));
    QCOMPARE(server.requests, 2);  // the sign-in and the sign-out
    QVERIFY(!auth->session());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().first().value<AuthEvent>(), AuthEvent::SignedOut);
  }
};

QTEST_GUILESS_MAIN(SessionRenewalTest)
#include "tst_session_renewal.moc"
