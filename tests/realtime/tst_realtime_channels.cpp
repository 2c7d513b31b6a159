/*
 * Drives a real backend with several websocket clients and checks what each one receives.
 * initTestCase signs up two owners and joins three lasting devices: two for store A, and one of
 * store B that joins A's channel as well as its own. Later cases write over REST or broadcast from
 * a device, wait for the matching frame on one client and check that another has none. The lasting
 * devices keep their frames between cases, so old frames must be cleared where they could match.
 * Cases in which a channel closes or a join is refused open their own client.
 */
#include <QDateTime>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include "local_backend_fixture.h"
#include "phoenix_test_client.h"

namespace {

// The change feeds a device of the store follows, in the order it registers them.
const QStringList kStoreTables{
    QStringLiteral("products"),           QStringLiteral("sales"),          QStringLiteral("sale_items"),
    QStringLiteral("purchases"),          QStringLiteral("purchase_items"), QStringLiteral("persons"),
    QStringLiteral("vault_transactions"), QStringLiteral("expenses"),       QStringLiteral("categories"),
    QStringLiteral("system_settings"),    QStringLiteral("warehouses"),     QStringLiteral("warehouse_stocks"),
    QStringLiteral("user_devices")};

// Builds one feed per table above, filtered on the row's user_id, plus one for profiles: 13 + 1 =
// 14 feeds. The order matters to joinAnswersWithFeedIds, which compares the server's answer entry
// by entry.
QJsonArray storeFeeds(const QString& storeId) {
  QJsonArray feeds;
  for (const QString& table : kStoreTables)
    feeds << QJsonObject{{QStringLiteral("event"), QStringLiteral("*")},
                         {QStringLiteral("schema"), QStringLiteral("public")},
                         {QStringLiteral("table"), table},
                         {QStringLiteral("filter"), QStringLiteral("user_id=eq.") + storeId}};
  // A profile row is the store itself, so it is picked by its own id and not by user_id.
  feeds << QJsonObject{{QStringLiteral("event"), QStringLiteral("*")},
                       {QStringLiteral("schema"), QStringLiteral("public")},
                       {QStringLiteral("table"), QStringLiteral("profiles")},
                       {QStringLiteral("filter"), QStringLiteral("id=eq.") + storeId}};
  return feeds;
}

// Devices meet only on the same topic text, so each join or broadcast for a store takes its topic
// from here.
QString storeTopic(const QString& storeId) {
  return QStringLiteral("realtime:zelmora_realtime_") + storeId;
}

QJsonObject payloadOf(const QJsonObject& frame) {
  return frame.value(QStringLiteral("payload")).toObject();
}

// A change frame carries the row one level deeper than a broadcast does, in payload.data. A
// missing level gives an empty object, which then matches nothing.
QJsonObject changeData(const QJsonObject& frame) {
  return payloadOf(frame).value(QStringLiteral("data")).toObject();
}

// Matches one change of one row on one topic, so changes left over from other cases do not satisfy
// a wait. The arguments are captured by copy because the matcher is used after this call returns.
PhoenixTestClient::Match changeOf(const QString& topic, const QString& type, const QString& rowId) {
  return [=](const QJsonObject& frame) {
    if (!PhoenixTestClient::event(topic, QStringLiteral("postgres_changes"))(frame)) return false;
    const QJsonObject data = changeData(frame);
    // A deletion has no new row, so its id is read from old_record; the other types have it in
    // record.
    const QJsonObject row =
        data.value(type == QLatin1String("DELETE") ? QStringLiteral("old_record") : QStringLiteral("record"))
            .toObject();
    return data.value(QStringLiteral("type")).toString() == type && row.value(QStringLiteral("id")).toString() == rowId;
  };
}

}  // namespace

// Devices of one store on the realtime service: change events and broadcasts reach the other devices of the store
// and nobody else, and the protocol's replies, failures and time-outs arrive as a client expects them.
class RealtimeChannelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls initTestCase first and then the cases in the order declared here, and the later
  // ones rely on the accounts and joins made in it. A _data slot is not a case; it fills the rows
  // for its namesake.
  void initTestCase();
  void joinAnswersWithFeedIds();
  void restWriteReachesOtherDeviceOfStoreOnly();
  void deletionCarriesOldRecordId();
  void filterPicksFeeds();
  void broadcastReachesOtherDevicesOfStoreOnly();
  void heartbeatIsAnswered();
  void leaveClosesChannel();
  void forcedJoinFailure_data();
  void forcedJoinFailure();
  void unknownTableIsReportedAndBroadcastStillWorks();
  void operatorTablesReachWhoMayReadThem();
  void expiredTokenEndsChannel();
  void refusedToken_data();
  void refusedToken();
  void socketWithWrongKeyIsClosed();
  void crowdedSocketDoesNotDelayOtherStores();

 private:
  void joinStore(PhoenixTestClient& client, const QString& topic, const QByteArray& token, const QString& store,
                 QString* joinRef = nullptr);

  // Declared before the clients so that it is destroyed after them: the sockets go away first,
  // then the server is stopped.
  LocalBackendFixture m_backend;
  LocalBackendFixture::Account m_ownerA;
  LocalBackendFixture::Account m_secondDeviceA;
  LocalBackendFixture::Account m_ownerB;
  PhoenixTestClient m_deviceA1;
  // The listener of store A: cases wait on this device for what the first device or a REST write
  // sends.
  PhoenixTestClient m_deviceA2;
  // The outsider: cases check that store A's rows and broadcasts do not show up here.
  PhoenixTestClient m_deviceB;
  // The first device must put the ref of its own join on later broadcasts, so it is kept from
  // initTestCase.
  QString m_joinRefA1;
};

void RealtimeChannelsTest::initTestCase() {
  QVERIFY2(m_backend.start(), qPrintable(m_backend.error()));
  // A deletion's change is the feed's to carry; the schema lets nobody delete the store's rows, so this cluster lets
  // the owner delete persons.
  m_backend.sql(QStringLiteral("grant delete on public.persons to authenticated"));
  m_ownerA = m_backend.signUp(QStringLiteral("owner.a@shop.example"), QStringLiteral("secret-a-123"));
  // Signing in again gives the same account a second session with its own token, as a second
  // device of the store would have.
  m_secondDeviceA = m_backend.signIn(QStringLiteral("owner.a@shop.example"), QStringLiteral("secret-a-123"));
  m_ownerB = m_backend.signUp(QStringLiteral("owner.b@shop.example"), QStringLiteral("secret-b-123"));
  QVERIFY(!m_ownerA.accessToken.isEmpty() && !m_secondDeviceA.accessToken.isEmpty());
  QVERIFY(!m_ownerB.accessToken.isEmpty());
  for (const auto& session : {m_ownerA, m_ownerB}) {
    const auto reply =
        m_backend.request("POST", QStringLiteral("/rest/v1/profiles"),
                          QJsonDocument(QJsonObject{{QStringLiteral("id"), session.id}}).toJson(), session.accessToken);
    // 201 means the profile was created now, 409 that it was already there; either way the store
    // has one.
    QVERIFY2(reply.status == 201 || reply.status == 409, reply.body.constData());
  }

  QVERIFY(m_deviceA1.open(QUrl(m_backend.url()), m_backend.anonKey()));
  QVERIFY(m_deviceA2.open(QUrl(m_backend.url()), m_backend.anonKey()));
  QVERIFY(m_deviceB.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topicA = storeTopic(m_ownerA.id);
  joinStore(m_deviceA1, topicA, m_ownerA.accessToken, m_ownerA.id, &m_joinRefA1);
  joinStore(m_deviceA2, topicA, m_secondDeviceA.accessToken, m_ownerA.id);
  // The other store's device asks for store A's channel and rows too; its token must still keep it out.
  joinStore(m_deviceB, topicA, m_ownerB.accessToken, m_ownerA.id);
  // On its own channel the device asks for its own store's rows, so a case can tell that A's
  // changes leak into neither channel.
  joinStore(m_deviceB, storeTopic(m_ownerB.id), m_ownerB.accessToken, m_ownerB.id);
}

// Joins and returns only when the server has confirmed twice: the reply accepts the channel, and
// the system message that follows tells whether the change feeds work. A write made before the
// second one could be missed.
void RealtimeChannelsTest::joinStore(PhoenixTestClient& client, const QString& topic, const QByteArray& token,
                                     const QString& store, QString* joinRef) {
  const QString ref = client.join(topic, token, storeFeeds(store));
  const QJsonObject reply = payloadOf(client.waitForReply(ref));
  QCOMPARE(reply.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
  // The topic is part of the match because one client may join several channels, as store B's
  // device does, and the system message of an earlier join is still stored.
  const QJsonObject system = client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("system")));
  QCOMPARE(payloadOf(system).value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
  if (joinRef) *joinRef = ref;
}

// The answer must list the feeds in the order asked, each with a positive id added. Change events
// later name feeds by these ids.
void RealtimeChannelsTest::joinAnswersWithFeedIds() {
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QJsonArray feeds = storeFeeds(m_ownerA.id);
  const QJsonObject reply =
      payloadOf(client.waitForReply(client.join(QStringLiteral("realtime:ids"), m_ownerA.accessToken, feeds)));
  const QJsonArray answered =
      reply.value(QStringLiteral("response")).toObject().value(QStringLiteral("postgres_changes")).toArray();
  QCOMPARE(answered.size(), feeds.size());
  for (int i = 0; i < feeds.size(); ++i) {
    QJsonObject entry = answered[i].toObject();
    QVERIFY(entry.value(QStringLiteral("id")).toInteger() > 0);
    // Without the id the entry must equal the request exactly, so a dropped or altered filter
    // would show up here.
    entry.remove(QStringLiteral("id"));
    QCOMPARE(entry, feeds[i].toObject());
  }
}

void RealtimeChannelsTest::restWriteReachesOtherDeviceOfStoreOnly() {
  // Clearing comes before the write: received looks through old frames too, and an earlier change
  // would be mistaken for this one.
  m_deviceA2.clear();
  m_deviceB.clear();
  // The body names no user_id. The check on the record further down expects the server to have
  // filled in the owner's id.
  const auto insert = m_backend.request("POST", QStringLiteral("/rest/v1/products"),
                                        QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("p-rt-1")},
                                                                  {QStringLiteral("name"), QStringLiteral("شاي")}})
                                            .toJson(),
                                        m_ownerA.accessToken);
  QCOMPARE(insert.status, 201);

  const QString topicA = storeTopic(m_ownerA.id);
  const QJsonObject event =
      m_deviceA2.waitFor(changeOf(topicA, QStringLiteral("INSERT"), QStringLiteral("p-rt-1")), 1000);
  QVERIFY2(!event.isEmpty(), "no change event within a second");
  const QJsonObject data = changeData(event);
  QCOMPARE(data.value(QStringLiteral("table")).toString(), QStringLiteral("products"));
  QCOMPARE(data.value(QStringLiteral("record")).toObject().value(QStringLiteral("user_id")).toString(), m_ownerA.id);
  // Of the 14 feeds the device joined with, only the one for products fits this row, so a single
  // id is listed.
  QCOMPARE(payloadOf(event).value(QStringLiteral("ids")).toArray().size(), 1);

  // Silence cannot be waited for as a frame can. The other device already has the event, and 300
  // ms more give a stray copy time to arrive.
  QTest::qWait(300);
  QVERIFY(!m_deviceB.received(PhoenixTestClient::event(topicA, QStringLiteral("postgres_changes"))));
  QVERIFY(!m_deviceB.received(PhoenixTestClient::event(storeTopic(m_ownerB.id), QStringLiteral("postgres_changes"))));
}

void RealtimeChannelsTest::deletionCarriesOldRecordId() {
  const auto insert = m_backend.request("POST", QStringLiteral("/rest/v1/persons"),
                                        QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("c-rt-1")},
                                                                  {QStringLiteral("name"), QStringLiteral("سعيد")}})
                                            .toJson(),
                                        m_ownerA.accessToken);
  QCOMPARE(insert.status, 201);
  // Cleared after the insert and before the removal, so what is checked below comes from this
  // point on.
  m_deviceA2.clear();
  m_deviceB.clear();
  const auto removal =
      m_backend.request("DELETE", QStringLiteral("/rest/v1/persons?id=eq.c-rt-1"), {}, m_ownerA.accessToken);
  // 204 is a success without a body, 200 one with a body.
  QVERIFY(removal.status == 204 || removal.status == 200);

  const QString topicA = storeTopic(m_ownerA.id);
  const QJsonObject event =
      m_deviceA2.waitFor(changeOf(topicA, QStringLiteral("DELETE"), QStringLiteral("c-rt-1")), 1000);
  QVERIFY2(!event.isEmpty(), "no deletion event within a second");
  // The new row must be empty for a deletion, which is why changeOf looks in old_record.
  QVERIFY(changeData(event).value(QStringLiteral("record")).toObject().isEmpty());
  QTest::qWait(300);
  QVERIFY(!m_deviceB.received(PhoenixTestClient::event(topicA, QStringLiteral("postgres_changes"))));
}

// Registers three feeds on one table and inserts one row that fits two of them. The server must
// send a single event that names both feeds.
void RealtimeChannelsTest::filterPicksFeeds() {
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topic = QStringLiteral("realtime:filters");
  QJsonArray feeds;
  for (const QString& filter :
       {QStringLiteral("id=eq.p-f-1"), QStringLiteral("id=in.(p-f-2,\"p-f-3\")"), QStringLiteral("price=gt.10")}) {
    feeds << QJsonObject{{QStringLiteral("event"), QStringLiteral("INSERT")},
                         {QStringLiteral("schema"), QStringLiteral("public")},
                         {QStringLiteral("table"), QStringLiteral("products")},
                         {QStringLiteral("filter"), filter}};
  }
  const QJsonObject reply = payloadOf(client.waitForReply(client.join(topic, m_ownerA.accessToken, feeds)));
  const QJsonArray ids =
      reply.value(QStringLiteral("response")).toObject().value(QStringLiteral("postgres_changes")).toArray();
  QCOMPARE(ids.size(), 3);

  const auto insert = m_backend.request(
      "POST", QStringLiteral("/rest/v1/products"),
      QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("p-f-3")}, {QStringLiteral("price"), 12.5}})
          .toJson(),
      m_ownerA.accessToken);
  QCOMPARE(insert.status, 201);
  const QJsonObject event = client.waitFor(changeOf(topic, QStringLiteral("INSERT"), QStringLiteral("p-f-3")), 1000);
  // The row has id p-f-3 and price 12.5. "id=eq.p-f-1" does not fit, the in list holds "p-f-3",
  // and 12.5 is greater than 10, so the ids of the second and third feed are expected, in that
  // order.
  QCOMPARE(payloadOf(event).value(QStringLiteral("ids")).toArray(),
           (QJsonArray{ids[1].toObject().value(QStringLiteral("id")), ids[2].toObject().value(QStringLiteral("id"))}));
}

// Sends from one device of store A and expects the same message, unchanged, at the other. Neither
// the sender nor store B's device may hear it.
void RealtimeChannelsTest::broadcastReachesOtherDevicesOfStoreOnly() {
  m_deviceA1.clear();
  m_deviceA2.clear();
  m_deviceB.clear();
  const QString topicA = storeTopic(m_ownerA.id);
  const QJsonObject message{{QStringLiteral("store_id"), m_ownerA.id},
                            {QStringLiteral("table"), QStringLiteral("sales")},
                            {QStringLiteral("tables"), QJsonArray{QStringLiteral("sales")}}};
  m_deviceA1.broadcast(topicA, m_joinRefA1, QStringLiteral("sync_event"), message);

  const QJsonObject heard = m_deviceA2.waitFor(PhoenixTestClient::event(topicA, QStringLiteral("broadcast")), 1000);
  QVERIFY2(!heard.isEmpty(), "the store's other device heard nothing");
  QCOMPARE(payloadOf(heard).value(QStringLiteral("event")).toString(), QStringLiteral("sync_event"));
  QCOMPARE(payloadOf(heard).value(QStringLiteral("payload")).toObject(), message);
  QTest::qWait(300);
  // The client joins with "self" set to false, so a sender gets no copy of its own broadcast.
  QVERIFY(!m_deviceA1.received(PhoenixTestClient::event(topicA, QStringLiteral("broadcast"))));
  QVERIFY(!m_deviceB.received(PhoenixTestClient::event(topicA, QStringLiteral("broadcast"))));

  // Nor can the other store's device speak on store A's channel.
  m_deviceA2.clear();
  // The join is accepted, so the reply alone does not show the separation; it shows in what gets
  // delivered. This join has a new ref, and the broadcast below must carry that one.
  const QString joinRefB = m_deviceB.join(topicA, m_ownerB.accessToken);
  QCOMPARE(payloadOf(m_deviceB.waitForReply(joinRefB)).value(QStringLiteral("status")).toString(),
           QStringLiteral("ok"));
  m_deviceB.broadcast(topicA, joinRefB, QStringLiteral("sync_event"),
                      QJsonObject{{QStringLiteral("table"), QStringLiteral("all")}});
  QTest::qWait(300);
  QVERIFY(!m_deviceA2.received(PhoenixTestClient::event(topicA, QStringLiteral("broadcast"))));
}

// A heartbeat belongs to the socket and not to a channel: it goes to the fixed topic "phoenix"
// without a join ref, and the answer comes back on that topic.
void RealtimeChannelsTest::heartbeatIsAnswered() {
  const QString ref = m_deviceA1.send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
  const QJsonObject reply = m_deviceA1.waitForReply(ref);
  QCOMPARE(reply.value(QStringLiteral("topic")).toString(), QStringLiteral("phoenix"));
  QCOMPARE(payloadOf(reply).value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
}

// Uses its own client, because leaving with a shared device would cut it off for later cases.
// Leaving has two signs, the reply to phx_leave and then phx_close, and after both a broadcast
// must no longer arrive.
void RealtimeChannelsTest::leaveClosesChannel() {
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topic = storeTopic(m_ownerA.id);
  const QString joinRef = client.join(topic, m_ownerA.accessToken);
  QCOMPARE(payloadOf(client.waitForReply(joinRef)).value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
  const QString leaveRef = client.send(topic, QStringLiteral("phx_leave"), {}, joinRef);
  QCOMPARE(payloadOf(client.waitForReply(leaveRef)).value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
  QVERIFY(!client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("phx_close"))).isEmpty());

  // The first device is still joined, so this message does go out to the store's channel and
  // silence at the client means something.
  m_deviceA1.broadcast(topic, m_joinRefA1, QStringLiteral("sync_event"),
                       QJsonObject{{QStringLiteral("table"), QStringLiteral("all")}});
  QTest::qWait(300);
  QVERIFY(!client.received(PhoenixTestClient::event(topic, QStringLiteral("broadcast"))));
}

void RealtimeChannelsTest::forcedJoinFailure_data() {
  QTest::addColumn<QString>("mode");
  QTest::newRow("error reply") << QStringLiteral("error");
  QTest::newRow("no reply") << QStringLiteral("timeout");
}

void RealtimeChannelsTest::forcedJoinFailure() {
  QFETCH(QString, mode);
  // Must be set before the join, and for a count of one, so that the retry at the end is treated
  // normally.
  QVERIFY(m_backend.setJoinFailure(mode, 1));
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topic = storeTopic(m_ownerA.id);
  // For "timeout" the wait is meant to run out: after 1500 ms without an answer waitForReply
  // returns an empty object. The "error" row returns as soon as the reply is there.
  const QJsonObject reply = client.waitForReply(client.join(topic, m_ownerA.accessToken), 1500);
  if (mode == QLatin1String("error")) {
    QCOMPARE(payloadOf(reply).value(QStringLiteral("status")).toString(), QStringLiteral("error"));
    QVERIFY(!payloadOf(reply)
                 .value(QStringLiteral("response"))
                 .toObject()
                 .value(QStringLiteral("reason"))
                 .toString()
                 .isEmpty());
  } else {
    QVERIFY2(reply.isEmpty(), "a withheld join was answered");
  }
  // The failure was for one join only: the client's next attempt gets in.
  const QJsonObject retry = client.waitForReply(client.join(topic, m_ownerA.accessToken));
  // The retry has a new ref, so an answer to the first join could not be taken for this one.
  QCOMPARE(payloadOf(retry).value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
}

// The two confirmations differ here: the reply is "ok" because the channel is joined, while the
// system message is "error" because the feed's table does not exist. The channel must go on
// carrying broadcasts all the same.
void RealtimeChannelsTest::unknownTableIsReportedAndBroadcastStillWorks() {
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topic = storeTopic(m_ownerA.id);
  const QJsonArray feeds{QJsonObject{{QStringLiteral("event"), QStringLiteral("*")},
                                     {QStringLiteral("schema"), QStringLiteral("public")},
                                     {QStringLiteral("table"), QStringLiteral("no_such_table")}}};
  QCOMPARE(payloadOf(client.waitForReply(client.join(topic, m_ownerA.accessToken, feeds)))
               .value(QStringLiteral("status"))
               .toString(),
           QStringLiteral("ok"));
  const QJsonObject system = client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("system")));
  QCOMPARE(payloadOf(system).value(QStringLiteral("status")).toString(), QStringLiteral("error"));
  m_deviceA1.broadcast(topic, m_joinRefA1, QStringLiteral("sync_event"),
                       QJsonObject{{QStringLiteral("table"), QStringLiteral("all")}});
  QVERIFY(!client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("broadcast")), 1000).isEmpty());
}

void RealtimeChannelsTest::operatorTablesReachWhoMayReadThem() {
  // Releases and notifications have no store: every token that may read a row gets its events, on the public
  // channels the update check and the inbox open.
  const QJsonObject allChanges{{QStringLiteral("event"), QStringLiteral("*")},
                               {QStringLiteral("schema"), QStringLiteral("public")}};
  // Both feeds start from the same object and differ only in the table. They have no filter, so
  // who gets a row depends on the token alone.
  QJsonObject releases = allChanges;
  releases.insert(QStringLiteral("table"), QStringLiteral("app_releases"));
  QJsonObject notifications = allChanges;
  notifications.insert(QStringLiteral("table"), QStringLiteral("app_notifications"));
  const QString releasesTopic = QStringLiteral("realtime:public:app_releases");
  const QString inboxTopic = QStringLiteral("realtime:public:app_notifications");

  PhoenixTestClient signedOut;
  QVERIFY(signedOut.open(QUrl(m_backend.url()), m_backend.anonKey()));
  // Joined with an empty token, as a device nobody has signed in on; the project key is all it
  // has.
  QCOMPARE(payloadOf(signedOut.waitForReply(signedOut.join(releasesTopic, {}, {releases})))
               .value(QStringLiteral("status"))
               .toString(),
           QStringLiteral("ok"));
  // The list holds pointers, because a client owns its socket and cannot be copied. Comparing the
  // pointer picks the token that belongs to the device.
  for (PhoenixTestClient* client : {&m_deviceA2, &m_deviceB}) {
    const QByteArray& token = client == &m_deviceB ? m_ownerB.accessToken : m_secondDeviceA.accessToken;
    QCOMPARE(payloadOf(client->waitForReply(client->join(inboxTopic, token, {notifications})))
                 .value(QStringLiteral("status"))
                 .toString(),
             QStringLiteral("ok"));
  }

  m_backend.signUp(QStringLiteral("operator@platform.example"), QStringLiteral("secret-op-123"));
  QVERIFY2(m_backend.makeAdmin(QStringLiteral("operator@platform.example")), qPrintable(m_backend.error()));
  // Signed in after makeAdmin, so the token used for the posts is issued to an account that
  // already is an admin.
  const auto admin = m_backend.signIn(QStringLiteral("operator@platform.example"), QStringLiteral("secret-op-123"));
  // Returns only the status, since the cases below need to know just that the row was created
  // (201).
  const auto post = [&](const QString& table, const QJsonObject& row) {
    return m_backend.rest("POST", table, QJsonDocument(row), admin.accessToken).status;
  };
  QCOMPARE(post(QStringLiteral("app_releases"),
                {{QStringLiteral("id"), QStringLiteral("r-1")}, {QStringLiteral("version"), QStringLiteral("1.0.12")}}),
           201);
  QVERIFY(!signedOut.waitFor(changeOf(releasesTopic, QStringLiteral("INSERT"), QStringLiteral("r-1")), 1000).isEmpty());

  // The row is addressed to store B's owner, so B's device must get the insert and A's must not.
  QCOMPARE(post(QStringLiteral("app_notifications"), {{QStringLiteral("id"), QStringLiteral("n-b")},
                                                      {QStringLiteral("title"), QStringLiteral("إلى المتجر ب")},
                                                      {QStringLiteral("target_user_id"), m_ownerB.id}}),
           201);
  QVERIFY(!m_deviceB.waitFor(changeOf(inboxTopic, QStringLiteral("INSERT"), QStringLiteral("n-b")), 1000).isEmpty());
  QCOMPARE(
      m_backend.request("DELETE", QStringLiteral("/rest/v1/app_notifications?id=eq.n-b"), {}, admin.accessToken).status,
      204);
  QVERIFY(!m_deviceB.waitFor(changeOf(inboxTopic, QStringLiteral("DELETE"), QStringLiteral("n-b")), 1000).isEmpty());
  // The deletion names only the id, which store A may hear; the notification itself it never saw.
  QVERIFY(!m_deviceA2.waitFor(changeOf(inboxTopic, QStringLiteral("DELETE"), QStringLiteral("n-b")), 1000).isEmpty());
  // No extra wait is needed: the deletion came after the insert and has already arrived here, so
  // an insert sent to this device would be stored by now.
  QVERIFY(!m_deviceA2.received(changeOf(inboxTopic, QStringLiteral("INSERT"), QStringLiteral("n-b"))));
}

void RealtimeChannelsTest::expiredTokenEndsChannel() {
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topic = storeTopic(m_ownerA.id);
  // The time is cut to whole seconds, so the token runs out between two and three seconds from
  // now, which leaves enough time to join with it.
  const QByteArray shortLived =
      m_backend.signToken(QJsonObject{{QStringLiteral("sub"), m_ownerA.id},
                                      {QStringLiteral("role"), QStringLiteral("authenticated")},
                                      {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 3}});
  QCOMPARE(payloadOf(client.waitForReply(client.join(topic, shortLived))).value(QStringLiteral("status")).toString(),
           QStringLiteral("ok"));
  // 4.1 s is more than a second past the latest moment the token can expire.
  QTest::qWait(4100);

  // Sent after the expiry by a device whose own token still holds. The client must get the notice
  // and the close, but not this message.
  m_deviceA1.broadcast(topic, m_joinRefA1, QStringLiteral("sync_event"),
                       QJsonObject{{QStringLiteral("table"), QStringLiteral("all")}});
  // waitFor returns the first system frame stored for the topic. The join asked for no feeds, and
  // the comparison fails if some other system message came earlier.
  const QJsonObject system = client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("system")));
  QCOMPARE(payloadOf(system).value(QStringLiteral("message")).toString(), QStringLiteral("Token has expired"));
  QVERIFY(!client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("phx_close"))).isEmpty());
  QVERIFY(!client.received(PhoenixTestClient::event(topic, QStringLiteral("broadcast"))));
}

// Runs after initTestCase, so the account and the running server can be used to make the tokens.
// Each row pairs a token with the word the refusal must begin with.
void RealtimeChannelsTest::refusedToken_data() {
  QTest::addColumn<QByteArray>("token");
  QTest::addColumn<QString>("reason");
  const QByteArray& valid = m_ownerA.accessToken;
  // Keeps the text up to and including the last dot, that is header and claims, and replaces only
  // the signature: "h.c.s" becomes "h.c.forged".
  QTest::newRow("forged") << valid.left(valid.lastIndexOf('.') + 1) + "forged" << QStringLiteral("Unauthorized");
  // Properly signed but 300 seconds past its time, so the reason names the expiry and not the
  // signature.
  QTest::newRow("expired") << m_backend.signToken(
                                  QJsonObject{{QStringLiteral("sub"), m_ownerA.id},
                                              {QStringLiteral("role"), QStringLiteral("authenticated")},
                                              {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() - 300}})
                           << QStringLiteral("InvalidJWTExpiration");
  // A token of a session that has signed out, though signed and within its time.
  const auto leaving = m_backend.signIn(QStringLiteral("owner.a@shop.example"), QStringLiteral("secret-a-123"));
  QCOMPARE(m_backend.request("POST", QStringLiteral("/auth/v1/logout?scope=local"), "{}", leaving.accessToken).status,
           204);
  QTest::newRow("signed out") << leaving.accessToken << QStringLiteral("Unauthorized");
}

// Tries each token in both places where a client can hand one over: in the join, and as a refresh
// on a channel joined with a good token. The same socket serves both, so a refused join must leave
// it usable.
void RealtimeChannelsTest::refusedToken() {
  QFETCH(QByteArray, token);
  QFETCH(QString, reason);
  PhoenixTestClient client;
  QVERIFY(client.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QString topic = storeTopic(m_ownerA.id);
  const QJsonObject refused = payloadOf(client.waitForReply(client.join(topic, token)));
  QCOMPARE(refused.value(QStringLiteral("status")).toString(), QStringLiteral("error"));
  // Only the word before the colon is fixed; the text after it may change freely.
  QVERIFY(refused.value(QStringLiteral("response"))
              .toObject()
              .value(QStringLiteral("reason"))
              .toString()
              .startsWith(reason + QLatin1Char(':')));

  // A refresh to such a token ends a joined channel: a system error, then phx_close.
  const QString joinRef = client.join(topic, m_ownerA.accessToken);
  QCOMPARE(payloadOf(client.waitForReply(joinRef)).value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
  // The join ref ties the new token to the channel just joined. The refused join before it used
  // the same topic.
  client.send(topic, QStringLiteral("access_token"),
              QJsonObject{{QStringLiteral("access_token"), QString::fromUtf8(token)}}, joinRef);
  // The refused join must not have left a system message of its own that would be found first; the
  // close that follows proves that the channel ended.
  const QJsonObject system = client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("system")));
  QCOMPARE(payloadOf(system).value(QStringLiteral("status")).toString(), QStringLiteral("error"));
  QVERIFY(!client.waitFor(PhoenixTestClient::event(topic, QStringLiteral("phx_close"))).isEmpty());
}

void RealtimeChannelsTest::socketWithWrongKeyIsClosed() {
  // A plain socket is used because the close code is checked, and the test client does not give
  // access to its socket.
  QWebSocket socket;
  QSignalSpy closed(&socket, &QWebSocket::disconnected);
  QUrl url(m_backend.url() + QStringLiteral("/realtime/v1/websocket?apikey=not-a-key&vsn=1.0.0"));
  url.setScheme(QStringLiteral("ws"));
  socket.open(url);
  // The spy was created before the socket opened, so a quick close is counted too. The server has
  // three seconds to end the connection.
  QVERIFY(closed.wait(3000));
  QCOMPARE(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

// Loads one socket far past its limit, then measures whether another store's change is still
// delivered in time.
void RealtimeChannelsTest::crowdedSocketDoesNotDelayOtherStores() {
  // One socket of store B asks for 5,000 channels, each following every feed of the store.
  PhoenixTestClient crowd;
  QVERIFY(crowd.open(QUrl(m_backend.url()), m_backend.anonKey()));
  const QJsonArray feeds = storeFeeds(m_ownerB.id);
  // The joins are sent in one go, without waiting for answers: 5,000 channels with 14 feeds each
  // ask for 70,000 feeds.
  for (int i = 0; i < 5000; ++i) crowd.join(QStringLiteral("realtime:crowd-%1").arg(i), m_ownerB.accessToken, feeds);
  // Makes a matcher for join replies of one status. The inner function copies the status because
  // it is used after the outer call has returned.
  const auto reply = [](const QString& status) {
    return [status](const QJsonObject& frame) {
      return frame.value(QStringLiteral("event")).toString() == QLatin1String("phx_reply") &&
             payloadOf(frame).value(QStringLiteral("status")).toString() == status;
    };
  };
  // Accepted and refused joins are added up, so the wait ends when each join has an answer, with
  // two minutes at most. The crowd's frames are never cleared, so the counts cover the whole run.
  QTRY_COMPARE_WITH_TIMEOUT(crowd.count(reply(QStringLiteral("ok"))) + crowd.count(reply(QStringLiteral("error"))),
                            5000, 120000);
  // A socket holds a hundred channels; the joins past them are refused.
  QCOMPARE(crowd.count(reply(QStringLiteral("ok"))), 100);
  // The refusals are already stored, so this returns the first of them without waiting. A refused
  // join must say why.
  QVERIFY(payloadOf(crowd.waitFor(reply(QStringLiteral("error"))))
              .value(QStringLiteral("response"))
              .toObject()
              .value(QStringLiteral("reason"))
              .toString()
              .contains(QStringLiteral("Too many channels")));

  // Store A's write still reaches A's other device within a second of being sent.
  m_deviceA2.clear();
  QElapsedTimer clock;
  // Started before the write, so the time of the request itself counts towards the second.
  clock.start();
  const auto insert = m_backend.request("POST", QStringLiteral("/rest/v1/products"),
                                        QJsonDocument(QJsonObject{{QStringLiteral("id"), QStringLiteral("p-crowd")},
                                                                  {QStringLiteral("name"), QStringLiteral("سكر")}})
                                            .toJson(),
                                        m_ownerA.accessToken);
  QCOMPARE(insert.status, 201);
  const QJsonObject event =
      m_deviceA2.waitFor(changeOf(storeTopic(m_ownerA.id), QStringLiteral("INSERT"), QStringLiteral("p-crowd")), 1000);
  // The wait alone would allow too much, as it begins only after the request: 300 ms for the write
  // and 800 ms for the event pass the wait but fail here at 1,100 ms.
  QVERIFY2(!event.isEmpty() && clock.elapsed() < 1000,
           qPrintable(QStringLiteral("the event came after %1 ms").arg(clock.elapsed())));
  // The channel asked for first stands for the crowd. Its feeds are filtered on store B's id, so
  // store A's product must not reach it.
  QVERIFY(!crowd.received(
      PhoenixTestClient::event(QStringLiteral("realtime:crowd-0"), QStringLiteral("postgres_changes"))));
}

// Sockets and event loops need only a core application, so the program runs without a display.
QTEST_GUILESS_MAIN(RealtimeChannelsTest)
#include "tst_realtime_channels.moc"
