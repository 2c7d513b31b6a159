/*
 * Runs one test that loads the root window into an engine of its own, waits until it is exposed,
 * and only then reads its properties and grabs its picture. QML warnings fail the test even when
 * the window opens.
 */
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QtTest>

#include "presentation/root_window.h"

// The empty root window: right to left, titled, at its first size, and saved as a picture a person can look at.
class RootWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensRightToLeftWindow() {
    prepareAppearance();
    QQmlApplicationEngine engine;
    QStringList warnings;
    // Connected before the load, as warnings raised while the QML is created would otherwise be
    // missed.
    connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& errors) {
      for (const QQmlError& error : errors) warnings << error.toString();
    });
    QVERIFY(loadRootWindow(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->title(), QStringLiteral("Zelmora Pro"));
    QCOMPARE(window->size(), QSize(1280, 720));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    // The application's layout direction does not prove that items mirror, so the attached
    // property is evaluated in the window's own context.
    QQmlExpression mirroring(qmlContext(window), window, QStringLiteral("LayoutMirroring.enabled"));
    QCOMPARE(mirroring.evaluate().toBool(), true);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

    const QImage picture = window->grabWindow();
    QVERIFY(!picture.isNull());
    QDir().mkpath(QStringLiteral("screenshots"));
    QVERIFY(picture.save(QStringLiteral("screenshots/root_window.png")));
  }
};

QTEST_MAIN(RootWindowTest)
#include "tst_root_window.moc"
