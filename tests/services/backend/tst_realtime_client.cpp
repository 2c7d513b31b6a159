/*
 * Opens channels from several signed-in devices and checks what each one hears. A Device collects
 * changes, broadcasts and statuses through callbacks, and the slots wait on those lists with the
 * QTRY macros, which keep the event loop running so that socket messages can arrive. init gives
 * every slot fresh devices with empty lists, so counts start from zero. A slot must wait for a
 * join to be confirmed before it writes or broadcasts, or the message may be gone before the
 * channel can hear it.
 */
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "services/backend/realtime_client.h"

namespace {

// One signed-in client and all that its channel reported. The callbacks set in listen capture
// this, so a Device must stay where it is once it listens; moving it would leave them writing to
// the old address.
struct Device {
  std::unique_ptr<BackendClient> client;
  QList<RealtimeChange> changes;
  QList<QJsonObject> broadcasts;
  // Keeps every status in order, not just the latest, so a test can also tell that no further one
  // came.
  QList<QPair<ChannelStatus, QString>> statuses;
  RealtimeChannel* channel = nullptr;

  // The signed-in user's id doubles as the store's id. Both accessors dereference the session, so
  // they need a signed-in client.
  QString storeId() const { return client->auth()->session()->user.id; }
  QByteArray token() const { return client->auth()->session()->accessToken.toUtf8(); }

  // A channel with the products feed of `store` and the "sync_event" broadcast.
  RealtimeChannel* listen(const QString& topicName, const QString& store) {
    // Both handlers are registered before subscribe. The lists are not cleared, so a second listen
    // on the same device adds to what the first collected.
    channel = client->realtime()->channel(topicName);
    channel->onPostgresChanges(ChangeFeed{QStringLiteral("products"), QStringLiteral("user_id=eq.") + store},
                               [this](const RealtimeChange& change) { changes << change; });
    channel->onBroadcast(QStringLiteral("sync_event"), [this](const QJsonObject& message) { broadcasts << message; });
    channel->subscribe([this](ChannelStatus status, const QString& error) { statuses.append({status, error}); });
    return channel;
  }
  // Looks at the last status only: false before the first answer, and false again once an error
  // follows a successful join.
  bool subscribed() const { return !statuses.isEmpty() && statuses.last().first == ChannelStatus::Subscribed; }
};

}  // namespace

// The realtime socket and its channels against the real local backend: two devices of one store and one of
// another store that names the first store's topic.
class RealtimeClientTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_fixture.backend.signUp(QStringLiteral("owner-a@shop.example"));
    m_fixture.backend.signUp(QStringLiteral("owner-b@shop.example"));
  }

  // The first two devices share an account and therefore a store id; the third belongs to another
  // store.
  void init() {
    m_a1 = device(QStringLiteral("owner-a@shop.example"));
    m_a2 = device(QStringLiteral("owner-a@shop.example"));
    m_b = device(QStringLiteral("owner-b@shop.example"));
  }

  void cleanup() {
    // The join failure is set on the server and outlives the devices, so it is taken back here
    // even when a slot stopped halfway.
    QVERIFY(m_fixture.backend.setJoinFailure(QStringLiteral("none")));
    m_a1 = {};
    m_a2 = {};
    m_b = {};
  }

  void socketAddressFollowsTheProject_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("socket");
    // The scheme follows the project's, http to ws and https to wss, and the slash at the end of
    // the second address must not be doubled. The plus sign in the key has to become %2B, since a
    // bare plus in a query can be read as a space.
    QTest::newRow("local") << "http://127.0.0.1:54321"
                           << "ws://127.0.0.1:54321/realtime/v1/websocket?apikey=k%2Bey&vsn=1.0.0";
    QTest::newRow("hosted") << "https://abc.supabase.co/"
                            << "wss://abc.supabase.co/realtime/v1/websocket?apikey=k%2Bey&vsn=1.0.0";
  }

  void socketAddressFollowsTheProject() {
    QFETCH(QString, project);
    QFETCH(QString, socket);
    // Compared fully encoded, because QUrl's default text form may show some escapes decoded.
    QCOMPARE(RealtimeClient::socketUrl(project, QStringLiteral("k+ey")).toString(QUrl::FullyEncoded), socket);
  }

  void changesReachTheStoresDevicesOnly() {
    const QString store = m_a1.storeId();
    m_a1.listen(topicOf(store), store);
    // Another store naming this store's topic and filter still hears nothing of it.
    m_b.listen(topicOf(store), store);
    QTRY_VERIFY(m_a1.subscribed());
    QTRY_VERIFY(m_b.subscribed());

    // The second device writes over REST and never opens a channel, so the change the first one
    // hears can only come through the server.
    const HttpReply created = m_fixture.backend.rest(
        "POST", QStringLiteral("products"),
        QJsonDocument(QJsonObject{{"id", "p-rt-1"}, {"name", "شاي"}, {"user_id", store}}), m_a2.token());
    QCOMPARE(created.status, 201);
    QTRY_COMPARE(m_a1.changes.size(), 1);
    // The reference points into the list, which could move its items when it grows. It is last
    // used before the next QTRY, the first point where events can add another change.
    const RealtimeChange& change = m_a1.changes.first();
    QCOMPARE(change.table, QStringLiteral("products"));
    QCOMPARE(change.eventType, QStringLiteral("INSERT"));
    QCOMPARE(change.record.value("id").toString(), QStringLiteral("p-rt-1"));
    QCOMPARE(change.record.value("name").toString(), QStringLiteral("شاي"));

    const HttpReply updated = m_fixture.backend.rest("PATCH", QStringLiteral("products?id=eq.p-rt-1"),
                                                     QJsonDocument(QJsonObject{{"name", "قهوة"}}), m_a2.token());
    QCOMPARE(updated.status, 204);
    QTRY_COMPARE(m_a1.changes.size(), 2);
    QCOMPARE(m_a1.changes.last().eventType, QStringLiteral("UPDATE"));
    QCOMPARE(m_a1.changes.last().oldRecord.value("id").toString(), QStringLiteral("p-rt-1"));
    // Checked after the first device has received both changes, so the other store's device had
    // the same time to hear them.
    QVERIFY(m_b.changes.isEmpty());
  }

  void broadcastsReachTheOtherDevicesOfTheStore() {
    const QString store = m_a1.storeId();
    RealtimeChannel* sender = m_a1.listen(topicOf(store), store);
    // The event loop has not run since listen, so the join cannot have been answered yet, and
    // sending on such a channel throws.
    QVERIFY_THROWS_EXCEPTION(BackendError, sender->sendBroadcast(QStringLiteral("sync_event"), {}));
    m_a2.listen(topicOf(store), store);
    // Uses its own store in the filter but the first store's topic, so here the topic alone is put
    // to the test.
    m_b.listen(topicOf(store), m_b.storeId());
    QTRY_VERIFY(m_a1.subscribed() && m_a2.subscribed() && m_b.subscribed());

    const QJsonObject payload{{"store_id", store}, {"table", "sales"}, {"tables", QJsonArray{"sales"}}};
    sender->sendBroadcast(QStringLiteral("sync_event"), payload);
    QTRY_COMPARE(m_a2.broadcasts.size(), 1);
    // Handlers receive the whole envelope of type, event and payload, not the bare payload that
    // was sent.
    const QJsonObject message = m_a2.broadcasts.first();
    QCOMPARE(message.value("type").toString(), QStringLiteral("broadcast"));
    QCOMPARE(message.value("event").toString(), QStringLiteral("sync_event"));
    QCOMPARE(message.value("payload").toObject(), payload);

    // A round trip on the sender's socket: by its answer the broadcast has long been relayed.
    QSignalSpy beat(m_a1.client->realtime(), &RealtimeClient::heartbeatAnswered);
    // At 50 ms the answer comes quickly; the normal interval of 25 seconds would outlast the wait
    // below, which gives up after five by default.
    m_a1.client->realtime()->setHeartbeatInterval(std::chrono::milliseconds(50));
    QVERIFY(beat.wait());
    // A sender does not hear its own broadcast.
    QVERIFY(m_a1.broadcasts.isEmpty());
    QVERIFY(m_b.broadcasts.isEmpty());
  }

  void refusedAndUnansweredJoins_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<ChannelStatus>("status");
    QTest::addColumn<QString>("error");
    // A refusal carries the server's reason along, while a join that gets no answer reports an
    // empty text.
    QTest::newRow("refused") << "error" << ChannelStatus::ChannelError << "Unavailable: join refused by the server";
    QTest::newRow("unanswered") << "timeout" << ChannelStatus::TimedOut << "";
  }

  void refusedAndUnansweredJoins() {
    QFETCH(QString, mode);
    QFETCH(ChannelStatus, status);
    QFETCH(QString, error);
    QVERIFY(m_fixture.backend.setJoinFailure(mode));
    // Shortened so that the unanswered join is given up well within the time QTRY_COMPARE waits.
    m_a1.client->realtime()->setPushTimeout(std::chrono::milliseconds(300));
    const QString store = m_a1.storeId();
    RealtimeChannel* failed = m_a1.listen(topicOf(store), store);
    QTRY_COMPARE(m_a1.statuses.size(), 1);
    QCOMPARE(m_a1.statuses.first().first, status);
    QCOMPARE(m_a1.statuses.first().second, error);
    QCOMPARE(failed->state(), RealtimeChannel::State::Errored);

    // The channel stays down until its owner joins again.
    QVERIFY(m_fixture.backend.setJoinFailure(QStringLiteral("none")));
    // The failed channel is removed first, so that the next listen joins afresh under the same
    // topic.
    m_a1.client->realtime()->removeChannel(failed);
    m_a1.listen(topicOf(store), store);
    QTRY_VERIFY(m_a1.subscribed());
    // One failure and one success: nothing was reported between them.
    QCOMPARE(m_a1.statuses.size(), 2);
  }

  void heartbeatsAreAnswered() {
    RealtimeClient* realtime = m_a1.client->realtime();
    // Pins the real interval, since the rest of this slot runs with a much shorter one.
    QCOMPARE(RealtimeClient::kHeartbeatInterval, std::chrono::milliseconds(25000));
    realtime->setHeartbeatInterval(std::chrono::milliseconds(100));
    QSignalSpy answered(realtime, &RealtimeClient::heartbeatAnswered);
    QSignalSpy dropped(realtime, &RealtimeClient::disconnected);
    m_a1.listen(topicOf(m_a1.storeId()), m_a1.storeId());
    // Three answers at 100 ms apart show that the beat repeats, and the empty second spy that the
    // socket stayed open meanwhile.
    QTRY_VERIFY(answered.size() >= 3);
    QCOMPARE(dropped.size(), 0);
  }

  void removingTheLastChannelClosesTheSocket() {
    RealtimeClient* realtime = m_a1.client->realtime();
    RealtimeChannel* channel = m_a1.listen(topicOf(m_a1.storeId()), m_a1.storeId());
    QTRY_VERIFY(m_a1.subscribed());
    QVERIFY(realtime->isConnected());
    realtime->removeChannel(channel);
    // The channel leaves the list at once, but closing the socket takes the event loop, hence the
    // waiting check that follows.
    QVERIFY(realtime->channels().isEmpty());
    QTRY_VERIFY(!realtime->isConnected());
    // Removal is the owner's own doing: no status follows it.
    QCOMPARE(m_a1.statuses.size(), 1);
  }

  void reconnectDelays() {
    const QList<int> seconds{1, 2, 5, 10, 10};
    // Attempts count from 1 and the list from 0: attempt 3 reads seconds[2], 5 seconds. The
    // repeated 10 shows that the delay stops growing.
    for (int attempt = 1; attempt <= seconds.size(); ++attempt)
      QCOMPARE(RealtimeClient::reconnectDelay(attempt), std::chrono::seconds(seconds[attempt - 1]));
  }

  // A restarted server: the socket comes back on its own, the channel reported the loss and joins again when asked.
  void socketReopensAfterTheServerRestarts() {
    RealtimeClient* realtime = m_a1.client->realtime();
    RealtimeChannel* channel = m_a1.listen(topicOf(m_a1.storeId()), m_a1.storeId());
    QTRY_VERIFY(m_a1.subscribed());
    // Made after the first connection, so the one signal expected below is the reopening.
    QSignalSpy reopened(realtime, &RealtimeClient::connected);
    QVERIFY2(m_fixture.backend.restartServer({}), qPrintable(m_fixture.backend.error()));
    QTRY_COMPARE(m_a1.statuses.size(), 2);
    QCOMPARE(m_a1.statuses.last().first, ChannelStatus::ChannelError);
    QCOMPARE(channel->state(), RealtimeChannel::State::Errored);
    // The first three reconnect delays add up to 1 + 2 + 5 = 8 seconds, more than the default wait
    // of five.
    QTRY_COMPARE_WITH_TIMEOUT(reopened.size(), 1, 15000);

    // The socket returning does not revive the channel, so it is replaced by a new one.
    realtime->removeChannel(channel);
    m_a1.listen(topicOf(m_a1.storeId()), m_a1.storeId());
    QTRY_VERIFY(m_a1.subscribed());
    QCOMPARE(m_fixture.backend
                 .rest("POST", QStringLiteral("products"),
                       QJsonDocument(QJsonObject{{"id", "p-rt-2"}, {"name", "سكر"}, {"user_id", m_a1.storeId()}}),
                       m_a2.token())
                 .status,
             201);
    // The lists were empty until now, so this one change proves that the new channel delivers.
    QTRY_COMPARE(m_a1.changes.size(), 1);
  }

  // Tokens that live three seconds: the renewed one reaches the channel, which outlives the token it joined with.
  void renewedTokenKeepsTheChannel() {
    QVERIFY2(m_fixture.backend.restartServer({QStringLiteral("ZELMORA_BACKEND_TOKEN_LIFETIME=3")}),
             qPrintable(m_fixture.backend.error()));
    // The devices from init signed in before the restart, so they are replaced by ones whose
    // tokens have the short life.
    m_a1 = device(QStringLiteral("owner-a@shop.example"));
    m_a2 = device(QStringLiteral("owner-a@shop.example"));
    const QString store = m_a1.storeId();
    // Noted before any renewal replaces the session, as the wait below has to run past this first
    // expiry.
    const qint64 joinedTokenExpiry = m_a1.client->auth()->session()->expiresAt;
    QSignalSpy renewed(m_a1.client->auth(), &AuthClient::authStateChanged);
    m_a1.listen(topicOf(store), store);
    QTRY_VERIFY(m_a1.subscribed());
    QTRY_VERIFY_WITH_TIMEOUT(renewed.size() >= 1, 5000);
    QCOMPARE(renewed.first().first().value<AuthEvent>(), AuthEvent::TokenRefreshed);
    // Past the first token's expiry, by the server's whole seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > joinedTokenExpiry + 1, 6000);

    // The second device's token is read from its session at this moment, after the waits, not kept
    // from its sign-in.
    const HttpReply created = m_fixture.backend.rest(
        "POST", QStringLiteral("products"),
        QJsonDocument(QJsonObject{{"id", "p-rt-3"}, {"name", "أرز"}, {"user_id", store}}), m_a2.token());
    QCOMPARE(created.status, 201);
    QTRY_COMPARE(m_a1.changes.size(), 1);
    // Still only the first Subscribed: the channel was neither dropped nor joined again when its
    // first token ran out.
    QCOMPARE(m_a1.statuses.size(), 1);
    // Both devices go before the server does, then the restart with no settings brings back the
    // normal token lifetime for whatever runs next.
    m_a1 = {};
    m_a2 = {};
    QVERIFY2(m_fixture.backend.restartServer({}), qPrintable(m_fixture.backend.error()));
  }

 private:
  // Devices of one store meet because they build the same topic from the same id.
  static QString topicOf(const QString& store) { return QStringLiteral("zelmora_realtime_") + store; }

  Device device(const QString& email) {
    Device device;
    device.client = m_fixture.signedIn(email);
    return device;
  }

  // Declared before the devices, so it is destroyed after the clients it made.
  BackendClientFixture m_fixture;
  Device m_a1;
  Device m_a2;
  Device m_b;
};

QTEST_GUILESS_MAIN(RealtimeClientTest)
#include "tst_realtime_client.moc"
