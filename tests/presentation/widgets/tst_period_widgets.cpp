#include <QDir>
#include <QQmlEngine>
#include <QtQuickTest>

#include "presentation/frame/root_window.h"
#include "root_window_fixture.h"

// Runs the shared period widgets' Qt Quick tests (quick/tst_period_widgets.qml) with the application's look.
class PeriodWidgetsSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    QDir().mkpath(QStringLiteral("screenshots"));
  }
  void qmlEngineAvailable(QQmlEngine* engine) { prepareEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(period_widgets, PeriodWidgetsSetup)
#include "tst_period_widgets.moc"
