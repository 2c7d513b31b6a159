#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QtTest>

#include "root_window_fixture.h"

// The empty root window: right to left, titled, at its first size, and saved as a picture a person can look at.
class RootWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensRightToLeftWindow() {
    RootWindowFixture root;
    QVERIFY(root.open());
    QQuickWindow* window = root.window();

    QCOMPARE(window->title(), QStringLiteral("Zelmora"));
    QCOMPARE(window->size(), QSize(1280, 720));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QQmlExpression mirroring(qmlContext(window), window, QStringLiteral("LayoutMirroring.enabled"));
    QCOMPARE(mirroring.evaluate().toBool(), true);
    const QStringList warnings = root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

    const QImage picture = window->grabWindow();
    QVERIFY(!picture.isNull());
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(picture.save(QStringLiteral("screenshots/root_window.png")));
  }

  // The window's first frame does not wait for what only a later screen or tool draws with: the shader libraries
  // of the graphical effects are not loaded by the root window.
  void shaderLibrariesWaitForTheirScreens() {
    RootWindowFixture root;
    QVERIFY(root.open());
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libQt6ShaderTools"));
  }
};

QTEST_MAIN(RootWindowTest)
#include "tst_root_window.moc"
