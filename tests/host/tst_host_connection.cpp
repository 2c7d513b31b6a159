#include <QQuickWindow>
#include <QWindow>
#include <QtTest>

#include "platform/host_connection.h"
#include "root_window_fixture.h"

namespace {

// The host's side of the table: what the application reported to it.
struct HostRecord {
  QList<uintptr_t> views;
  int firstFrames = 0;
};

ZelmoraHost hostTable(HostRecord& record, const QWindow* window) {
  ZelmoraHost host{};
  host.hostContext = &record;
  host.window = window ? static_cast<uintptr_t>(window->winId()) : 0;
  host.windowCreated = [](void* context, uintptr_t view) { static_cast<HostRecord*>(context)->views << view; };
  host.firstFrame = [](void* context) { ++static_cast<HostRecord*>(context)->firstFrames; };
  return host;
}

}  // namespace

// The application's root window going into the window of the program that started it, here a native X11 window
// standing in for the Win32 one.
class HostConnectionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RootWindowFixture::keepGlDriverLoaded(); }

  void rootWindowFillsTheHostWindow() {
    QWindow hostWindow;
    hostWindow.resize(640, 360);
    hostWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hostWindow));
    HostRecord record;
    ZelmoraHost host = hostTable(record, &hostWindow);
    HostConnection connection({QStringLiteral("-platform"), QStringLiteral("offscreen")}, &host);
    QQuickWindow window;
    window.setColor(Qt::darkCyan);
    window.resize(640, 360);  // as the host sizes its view to the client area

    QVERIFY(connection.hostsWindow());
    connection.attachWindow(&window);
    QCOMPARE(record.views, QList<uintptr_t>{static_cast<uintptr_t>(window.winId())});
    QVERIFY(window.parent());
    QCOMPARE(window.parent()->winId(), hostWindow.winId());
    QVERIFY(window.isVisible());
    QCOMPARE(host.appContext, &connection);
    QVERIFY(host.windowMessage && host.fontsChanged);

    // The host hears of the first frame once, on its own thread, whatever the render loop's thread.
    QTRY_COMPARE(record.firstFrames, 1);
    const FrameCounter swapped(&window);
    window.update();
    QTRY_VERIFY(swapped.frames() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(record.firstFrames, 1);

    // Messages offered to the application are left to the host, which goes on with its own handling.
    intptr_t result = 7;
    QCOMPARE(host.windowMessage(host.appContext, 0x001A, 0, 0, &result), 0);
    QCOMPARE(result, 7);

    // The host's window destroyed (WM_DESTROY): the application's event loop ends, and the host still handles it.
    QTimer::singleShot(0, this, [&] { QCOMPARE(host.windowMessage(host.appContext, 0x0002, 0, 0, &result), 0); });
    QCOMPARE(QCoreApplication::exec(), 0);
  }

  void withoutAHostWindowTheRootWindowStandsAlone_data() {
    QTest::addColumn<bool>("table");
    QTest::newRow("no host table") << false;
    QTest::newRow("a table without a window") << true;
  }
  void withoutAHostWindowTheRootWindowStandsAlone() {
    QFETCH(bool, table);
    HostRecord record;
    ZelmoraHost host = hostTable(record, nullptr);
    HostConnection connection({}, table ? &host : nullptr);
    QQuickWindow window;
    QVERIFY(!connection.hostsWindow());
    connection.attachWindow(&window);
    QVERIFY(!window.parent());
    QVERIFY(record.views.isEmpty());
    QVERIFY(!host.windowMessage);
  }

  // A later start of the program asks for the window: minimised, it is shown again.
  void minimisedWindowComesBackWhenBroughtToFront() {
    HostConnection connection({}, nullptr);
    QQuickWindow window;
    window.resize(320, 200);
    connection.attachWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    QCOMPARE(window.visibility(), QWindow::Minimized);
    connection.bringToFront();
    QCOMPARE(window.visibility(), QWindow::Windowed);
  }

  // Once the application ends, the host no longer calls into it.
  void releasesTheHostTableWhenGone() {
    QWindow hostWindow;
    hostWindow.create();
    HostRecord record;
    ZelmoraHost host = hostTable(record, &hostWindow);
    {
      HostConnection connection({}, &host);
      QQuickWindow window;
      connection.attachWindow(&window);
      QVERIFY(host.windowMessage);
    }
    QVERIFY(!host.windowMessage);
    QVERIFY(!host.fontsChanged);
    QVERIFY(!host.appContext);
  }
};

QTEST_MAIN(HostConnectionTest)
#include "tst_host_connection.moc"
