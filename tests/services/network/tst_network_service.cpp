/*
 * Checks how NetworkService decides that the backend is reachable and when it announces a change.
 * A check looks up the backend host and, if that lookup fails or times out, the resolver address.
 * FakeHostResolver plays the outcomes scripted for each name and records the lookups, so a test
 * sets outcomes, runs a check and then compares the result, the lookups and the signals. Every
 * test function and data row starts with a new service, a fixed clock and a host that answers.
 */
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "await_task.h"
#include "core/clock.h"
#include "fake_host_resolver.h"
#include "services/network/network_service.h"

namespace {
const QString kHost = QStringLiteral("backend.shop.example");
const QString kResolver = QStringLiteral("1.1.1.1");
// The lookups only need a non-null address here; an empty one counts as no answer.
const QHostAddress kAddress(QStringLiteral("203.0.113.7"));
}  // namespace

// Reachability with name resolution and the clock in the test's hands: no test waits for a real second.
class NetworkServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    auto resolver = std::make_unique<FakeHostResolver>();
    // The service takes ownership of the resolver, so this plain pointer is kept for scripting it
    // and is valid only as long as m_service lives.
    m_resolver = resolver.get();
    m_resolver->outcomes[kHost] = {FakeHostResolver::answers({kAddress})};
    m_service = std::make_unique<NetworkService>(std::move(resolver), kHost, kResolver);
  }
  void cleanup() {
    // This also ends the life of the resolver, so m_resolver must not be used again before the
    // next init().
    m_service.reset();
    Clock::reset();
  }

  void unforcedChecksWithinFourSecondsShareOneLookup() {
    QVERIFY(awaitTask(m_service->checkRealConnection()));
    // A new lookup would now say no, so the true below can only come from the stored answer.
    m_resolver->outcomes[kHost] = {FakeHostResolver::answers({})};
    Clock::advance(2000);
    QVERIFY(awaitTask(m_service->checkRealConnection()));  // the stored answer
    QCOMPARE(m_resolver->lookups, QStringList{kHost + " 3000"});
    // The stored answer has expired at exactly 4000 ms, so the shared window is shorter than four
    // seconds by its last instant.
    Clock::advance(2000);  // four whole seconds after the first check
    QVERIFY(!awaitTask(m_service->checkRealConnection()));
    QCOMPARE(m_resolver->lookups.size(), 2);
  }

  void forcedCheckAlwaysLooksUp() {
    // The clock stands still in this test, so without force the later calls would be answered from
    // this one.
    awaitTask(m_service->checkRealConnection());
    awaitTask(m_service->checkRealConnection(true));
    awaitTask(m_service->checkRealConnection(true));
    QCOMPARE(m_resolver->lookups.size(), 3);
  }

  void lookupOutcomes_data() {
    using R = FakeHostResolver;
    QTest::addColumn<QList<R::Outcome>>("host");
    QTest::addColumn<QList<R::Outcome>>("resolver");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("lookups");
    // The expected lookups are in order: the resolver is asked only after the host lookup failed
    // or timed out.
    const QStringList both{kHost + " 3000", kResolver + " 3000"};
    QTest::newRow("host answers") << QList{R::answers({kAddress})} << QList<R::Outcome>{} << true
                                  << QStringList{kHost + " 3000"};
    // A host lookup that succeeds without an address is final. The resolver is set to answer, so
    // falling back to it by mistake would turn the result to true.
    QTest::newRow("no address: no at once")
        << QList{R::answers({})} << QList{R::answers({kAddress})} << false << QStringList{kHost + " 3000"};
    QTest::newRow("first address empty") << QList{R::answers({QHostAddress()})} << QList{R::answers({kAddress})}
                                         << false << QStringList{kHost + " 3000"};
    QTest::newRow("host times out, resolver answers")
        << QList{R::timesOut()} << QList{R::answers({kAddress})} << true << both;
    QTest::newRow("host fails, resolver answers") << QList{R::fails()} << QList{R::answers({kAddress})} << true << both;
    QTest::newRow("both time out") << QList{R::timesOut()} << QList{R::timesOut()} << false << both;
    QTest::newRow("host fails, resolver has no address") << QList{R::fails()} << QList{R::answers({})} << false << both;
  }

  void lookupOutcomes() {
    QFETCH(QList<FakeHostResolver::Outcome>, host);
    QFETCH(QList<FakeHostResolver::Outcome>, resolver);
    QFETCH(bool, reachable);
    QFETCH(QStringList, lookups);
    m_resolver->outcomes[kHost] = host;
    m_resolver->outcomes[kResolver] = resolver;
    QCOMPARE(awaitTask(m_service->checkRealConnection(true)), reachable);
    QCOMPARE(m_service->isConnected(), reachable);
    QCOMPARE(m_resolver->lookups, lookups);
  }

  void oneEventPerChange() {
    QSignalSpy changes(m_service.get(), &NetworkService::isConnectedChanged);
    awaitTask(m_service->checkRealConnection(true));  // confirms the initial true
    QCOMPARE(changes.size(), 0);
    // Both names have to fail, because a failing host alone would be made up for by the resolver.
    m_resolver->outcomes[kHost] = {FakeHostResolver::fails()};
    m_resolver->outcomes[kResolver] = {FakeHostResolver::fails()};
    awaitTask(m_service->checkRealConnection(true));
    // The second failure confirms a state that is already known, so the count stays at one.
    awaitTask(m_service->checkRealConnection(true));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toBool(), false);
    // Restoring the host is enough, since it is asked first and its answer ends the check.
    m_resolver->outcomes[kHost] = {FakeHostResolver::answers({kAddress})};
    awaitTask(m_service->checkRealConnection(true));
    QCOMPARE(changes.size(), 2);
    QVERIFY(m_service->isConnected());
  }

  void startsWithAForcedCheckAndTheHeartbeat() {
    // The service starts out as connected, so only a failing first check produces a signal to
    // observe.
    m_resolver->outcomes[kHost] = {FakeHostResolver::fails()};
    m_resolver->outcomes[kResolver] = {FakeHostResolver::fails()};
    QSignalSpy changes(m_service.get(), &NetworkService::isConnectedChanged);
    m_service->onInit();
    // onInit() is not awaited, so the test keeps the event loop running until the check has
    // reported.
    QTRY_COMPARE(changes.size(), 1);
    auto* heartbeat = m_service->findChild<QTimer*>();
    QVERIFY(heartbeat && heartbeat->isActive());
    // At 12 seconds apart, the ticks fall outside the four-second window of stored answers.
    QCOMPARE(heartbeat->intervalAsDuration(), std::chrono::milliseconds(12000));
    m_service->onClose();
    // Closing stops the timer but does not delete it, so the pointer found above can still be
    // read.
    QVERIFY(!heartbeat->isActive());
  }

  void resumeForcesACheckRightAfterAHeartbeat() {
    awaitTask(m_service->checkRealConnection());  // a heartbeat tick
    // One second is well inside the four-second window, so an unforced check on resume would
    // return the stored true and miss the lost connection.
    Clock::advance(1000);
    m_resolver->outcomes[kHost] = {FakeHostResolver::answers({})};
    QSignalSpy changes(m_service.get(), &NetworkService::isConnectedChanged);
    m_service->didChangeAppLifecycleState(Qt::ApplicationInactive);
    // Going inactive starts no lookup; the one counted here is the earlier tick.
    QCOMPARE(m_resolver->lookups.size(), 1);
    m_service->didChangeAppLifecycleState(Qt::ApplicationActive);
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(m_resolver->lookups.size(), 2);
  }

 private:
  FakeHostResolver* m_resolver = nullptr;
  std::unique_ptr<NetworkService> m_service;
};

QTEST_GUILESS_MAIN(NetworkServiceTest)
#include "tst_network_service.moc"
