/*
 * Checks for how long a delivered record counts as this device's own echo, and when its entry
 * leaves the memory. The clock is fixed and moved by hand, so ages are exact and no test has to
 * wait. Tests remember records, advance the clock, then ask about them and compare the number of
 * entries left.
 */
#include <QtTest>

#include "core/clock.h"
#include "services/sync/echo_memory.h"

// The memory of this device's own deliveries, by which the realtime feed tells their echo, on a fixed clock.
class EchoMemoryTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test and each data row starts again from the same instant, whatever an earlier one
  // advanced.
  void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(10, 0))); }
  void cleanup() { Clock::reset(); }

  // Being an echo and being remembered are separate results: products and warehouse_stocks entries
  // are kept, yet are not reported as echoes even at 0 seconds.
  void echoWithinTwelveSeconds_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("recordId");
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<bool>("stillRemembered");
    QTest::newRow("sale 10 s ago") << "sales"
                                   << "s1" << 10 << true << true;
    // The limit is inclusive: 12 seconds still counts, 13 does not, and by then the lookups have
    // also removed the entry.
    QTest::newRow("sale 12 s ago") << "sales"
                                   << "s1" << 12 << true << true;
    QTest::newRow("sale 13 s ago is forgotten") << "sales"
                                                << "s1" << 13 << false << false;
    QTest::newRow("product just now") << "products"
                                      << "p1" << 0 << false << true;
    QTest::newRow("warehouse row just now") << "warehouse_stocks"
                                            << "w1" << 0 << false << true;
  }

  void echoWithinTwelveSeconds() {
    QFETCH(QString, table);
    QFETCH(QString, recordId);
    QFETCH(int, secondsAgo);
    QFETCH(bool, echo);
    QFETCH(bool, stillRemembered);
    EchoMemory memory;
    memory.remember(table, recordId);
    // The clock advances in milliseconds; the LL suffix keeps the product in 64 bits.
    Clock::advance(secondsAgo * 1000LL);
    QCOMPARE(memory.wasRecentlyPushed(table, recordId), echo);
    QVERIFY(!memory.wasRecentlyPushed(table, QStringLiteral("another")));
    QCOMPARE(memory.size(), stillRemembered ? 1 : 0);
  }

  // An empty id must add no entry, and asking for one must answer no.
  void emptyIdsAreNeitherRememberedNorEchoes() {
    EchoMemory memory;
    memory.remember(QStringLiteral("sales"), QString());
    QCOMPARE(memory.size(), 0);
    QVERIFY(!memory.wasRecentlyPushed(QStringLiteral("sales"), QString()));
  }

  // A record is remembered as its delivery starts; one the backend did not take leaves no echo behind.
  void aFailedDeliveryIsForgotten() {
    // The second record shows that forgetting removes just the one named, not the whole table's
    // entries.
    EchoMemory memory;
    memory.remember(QStringLiteral("sales"), QStringLiteral("s1"));
    memory.remember(QStringLiteral("sales"), QStringLiteral("s2"));
    memory.forget(QStringLiteral("sales"), QStringLiteral("s1"));
    QVERIFY(!memory.wasRecentlyPushed(QStringLiteral("sales"), QStringLiteral("s1")));
    QVERIFY(memory.wasRecentlyPushed(QStringLiteral("sales"), QStringLiteral("s2")));
  }

  void pastTwoHundredEntriesTheOldOnesGo() {
    EchoMemory memory;
    // After both advances these 150 entries are 16 seconds old and the 50 middle ones 1 second
    // old.
    for (int i = 0; i < 150; ++i) memory.remember(QStringLiteral("sales"), QStringLiteral("old-%1").arg(i));
    Clock::advance(15'000);
    for (int i = 0; i < 50; ++i) memory.remember(QStringLiteral("sales"), QStringLiteral("middle-%1").arg(i));
    Clock::advance(1'000);
    QCOMPARE(memory.size(), 200);  // no pruning up to 200 entries, whatever their age

    // Adding past 200 triggers the pruning: 150 old entries go, leaving 50 middle ones and this
    // one, 51.
    memory.remember(QStringLiteral("sales"), QStringLiteral("new-0"));  // the 201st
    QCOMPARE(memory.size(), 51);  // the 16-second-old entries went; 1-second-old and new ones stay
    // Adds 259 more, so 50 + 260 = 310: age decides what is pruned, and 200 is no upper limit.
    for (int i = 1; i < 260; ++i) memory.remember(QStringLiteral("sales"), QStringLiteral("new-%1").arg(i));
    QCOMPARE(memory.size(), 310);  // young entries stay even above 200
    QVERIFY(memory.wasRecentlyPushed(QStringLiteral("sales"), QStringLiteral("middle-0")));
  }
};

QTEST_GUILESS_MAIN(EchoMemoryTest)
#include "tst_echo_memory.moc"
