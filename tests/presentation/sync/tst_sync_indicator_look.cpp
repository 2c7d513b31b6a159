/*
 * Checks SyncIndicatorLook::of as a plain function of two queue counts, a syncing flag and a
 * resting text, with no queue, network or window behind it. Each data row holds one input and the
 * look it must give, and the test body builds that look once and compares it field by field.
 * Spinning and the icon have no column: the first is checked against the syncing flag, the second
 * against the resulting state.
 */
#include <QtTest>

#include "presentation/sync/sync_indicator_look.h"

// The sync indicator's rule: the first state that holds of failed, syncing, synced and pending, its colour and
// graphic, the count beside it and the tooltip.
class SyncIndicatorLookTest : public QObject {
  Q_OBJECT

 private slots:
  void followsTheQueue_data() {
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("syncing");
    // The enum travels as an int, cast in each row and again at the comparison, so QTest can store
    // and print it without knowing its type.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("tooltip");
    using S = SyncIndicatorLook::State;
    QTest::newRow("nothing waits") << 0 << 0 << false << int(S::Synced) << "#10b981"
                                   << ""
                                   << "جاهز";
    QTest::newRow("five waiting") << 5 << 0 << false << int(S::Pending) << "#f59e0b"
                                  << "5"
                                  << "يوجد 5 عملية بانتظار الرفع";
    // Failed outranks pending: the 4 waiting operations show in neither the count nor the tooltip.
    QTest::newRow("two failed, some waiting") << 4 << 2 << false << int(S::Failed) << "#ef4444"
                                              << "2!"
                                              << "يوجد 2 عمليات فاشلة. اضغط للتفاصيل";
    // Failed outranks syncing for the state and colour, yet a running sync still blanks the count,
    // so these 2 failures give no "2!".
    QTest::newRow("two failed while syncing") << 0 << 2 << true << int(S::Failed) << "#ef4444"
                                              << ""
                                              << "يوجد 2 عمليات فاشلة. اضغط للتفاصيل";
    // Syncing blanks the count but not the tooltip, which still tells of the 3 waiting.
    QTest::newRow("syncing with some waiting") << 3 << 0 << true << int(S::Syncing) << "#0ea5e9"
                                               << ""
                                               << "يوجد 3 عملية بانتظار الرفع";
    QTest::newRow("syncing, nothing waits") << 0 << 0 << true << int(S::Syncing) << "#0ea5e9"
                                            << ""
                                            << "جاهز";
  }

  void followsTheQueue() {
    QFETCH(int, pending);
    QFETCH(int, failed);
    QFETCH(bool, syncing);
    QFETCH(int, state);
    QFETCH(QString, colour);
    QFETCH(QString, count);
    QFETCH(QString, tooltip);
    // The last argument is the tooltip for an empty queue; rows with nothing pending or failed
    // expect it back unchanged.
    const SyncIndicatorLook look = SyncIndicatorLook::of(pending, failed, syncing, QStringLiteral("جاهز"));
    QCOMPARE(int(look.state), state);
    QCOMPARE(look.colour.name(), colour);
    QCOMPARE(look.spinning, syncing);
    // Compared with the state, not the syncing flag: the row that fails while syncing spins and
    // still has an icon.
    QCOMPARE(look.icon.isEmpty(), look.state == SyncIndicatorLook::State::Syncing);
    QCOMPARE(look.count, count);
    QCOMPARE(look.tooltip, tooltip);
  }
};

QTEST_APPLESS_MAIN(SyncIndicatorLookTest)
#include "tst_sync_indicator_look.moc"
