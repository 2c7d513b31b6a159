/*
 * Builds channel protocol frames as JSON text, sends them over one websocket and appends what
 * arrives to a list. Each sent frame gets a number from a running counter, and the caller uses the
 * returned number to find the answer. Frames stay in the list until clear is called, so a wait can
 * be met by a frame that came earlier. Only open and the waiting methods run the event loop; the
 * other lookups see just what has been stored by then.
 */
#include "phoenix_test_client.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// Call it once per client: a second call would connect the handler again and store each frame
// twice.
bool PhoenixTestClient::open(const QUrl& serverBase, const QByteArray& apiKey) {
  QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                   [this](const QString& text) { m_frames << QJsonDocument::fromJson(text.toUtf8()).object(); });
  QUrl url = serverBase;
  // Only host and port survive from the base address; scheme, path and query are replaced.
  url.setScheme(QStringLiteral("ws"));
  url.setPath(QStringLiteral("/realtime/v1/websocket"));
  url.setQuery(QUrlQuery{{QStringLiteral("apikey"), QString::fromUtf8(apiKey)},
                         {QStringLiteral("vsn"), QStringLiteral("1.0.0")}});
  // The spy exists before the socket opens, so the signal cannot slip by before the wait.
  QSignalSpy connected(&m_socket, &QWebSocket::connected);
  m_socket.open(url);
  return connected.wait(5000);
}

QString PhoenixTestClient::send(const QString& topic, const QString& event, const QJsonObject& payload,
                                const QString& joinRef) {
  // The counter goes up before use, so a new client's first frame carries "1". An empty joinRef is
  // sent as JSON null, for frames that belong to no channel.
  const QString ref = QString::number(++m_ref);
  const QJsonObject frame{{QStringLiteral("topic"), topic},
                          {QStringLiteral("event"), event},
                          {QStringLiteral("payload"), payload},
                          {QStringLiteral("ref"), ref},
                          {QStringLiteral("join_ref"), joinRef.isEmpty() ? QJsonValue(QJsonValue::Null) : joinRef}};
  m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
  return ref;
}

QString PhoenixTestClient::join(const QString& topic, const QByteArray& accessToken,
                                const QJsonArray& postgresChanges) {
  const QJsonObject config{
      {QStringLiteral("broadcast"), QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
      {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}}},
      {QStringLiteral("postgres_changes"), postgresChanges},
      {QStringLiteral("private"), false}};
  // A join names itself as its join_ref, so the number send is about to give must be known here.
  // With m_ref at 4 this is "5", and send then counts up to 5; nothing may be sent in between.
  const QString ref = QString::number(m_ref + 1);
  return send(
      topic, QStringLiteral("phx_join"),
      QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("access_token"), QString::fromUtf8(accessToken)}},
      ref);
}

QString PhoenixTestClient::broadcast(const QString& topic, const QString& joinRef, const QString& event,
                                     const QJsonObject& payload) {
  return send(topic, QStringLiteral("broadcast"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                          {QStringLiteral("event"), event},
                          {QStringLiteral("payload"), payload}},
              joinRef);
}

// The stored frames are searched first, so one that already came is returned at once. The checked
// index makes sure each frame is tested once, and an index stays valid when qWait lets new frames
// grow the list.
QJsonObject PhoenixTestClient::waitFor(const Match& match, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  qsizetype checked = 0;
  do {
    for (; checked < m_frames.size(); ++checked) {
      if (match(m_frames[checked])) return m_frames[checked];
    }
    QTest::qWait(10);
  } while (clock.elapsed() < timeoutMs);
  // Catches frames that arrived during the last qWait, after which the time was up.
  for (; checked < m_frames.size(); ++checked) {
    if (match(m_frames[checked])) return m_frames[checked];
  }
  return {};
}

QJsonObject PhoenixTestClient::waitForReply(const QString& ref, int timeoutMs) {
  return waitFor(
      [ref](const QJsonObject& frame) {
        return frame.value(QStringLiteral("event")).toString() == QLatin1String("phx_reply") &&
               frame.value(QStringLiteral("ref")).toString() == ref;
      },
      timeoutMs);
}

// Does not wait or process events. To show that nothing came, let some time pass with qWait first.
bool PhoenixTestClient::received(const Match& match) const {
  return std::any_of(m_frames.begin(), m_frames.end(), match);
}

qsizetype PhoenixTestClient::count(const Match& match) const {
  return std::count_if(m_frames.begin(), m_frames.end(), match);
}

PhoenixTestClient::Match PhoenixTestClient::event(const QString& topic, const QString& event) {
  // The texts are captured by copy because the returned function outlives this call's arguments.
  return [topic, event](const QJsonObject& frame) {
    return frame.value(QStringLiteral("topic")).toString() == topic &&
           frame.value(QStringLiteral("event")).toString() == event;
  };
}
