#include <QtTest>

#include "window_geometry.h"

// The main window asked for at (10, 10) and 1280 x 720 logical pixels, on monitors of several densities.
class WindowGeometryTest : public QObject {
  Q_OBJECT

 private slots:
  void scalesToTheMonitor_data() {
    QTest::addColumn<unsigned>("dpi");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("100%") << 96u << QRect(10, 10, 1280, 720);
    QTest::newRow("125%: half pixels dropped") << 120u << QRect(12, 12, 1600, 900);
    QTest::newRow("150%") << 144u << QRect(15, 15, 1920, 1080);
    QTest::newRow("175%") << 168u << QRect(17, 17, 2240, 1260);
  }
  void scalesToTheMonitor() {
    QFETCH(unsigned, dpi);
    QFETCH(QRect, expected);
    const WindowRect rect = scaledWindowRect({10, 10}, {1280, 720}, dpi);
    QCOMPARE(QRect(rect.x, rect.y, rect.width, rect.height), expected);
  }

  void truncatesTowardZeroLeftOfTheOrigin() {
    // A window on a monitor left of the primary one: -10 at 125% is -12.5, which becomes -12, not -13.
    const WindowRect rect = scaledWindowRect({-10, -10}, {1280, 720}, 120);
    QCOMPARE(QPoint(rect.x, rect.y), QPoint(-12, -12));
  }
};

QTEST_APPLESS_MAIN(WindowGeometryTest)
#include "tst_window_geometry.moc"
