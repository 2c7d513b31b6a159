#include <QDir>
#include <QQmlEngine>
#include <QtQuickTest>

#include "presentation/frame/root_window.h"
#include "root_window_fixture.h"

// Runs the frame's Qt Quick tests (frame/tst_frame.qml) with the application's look and its QML module.
class FrameSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    // The QML tests save their pictures here.
    QDir().mkpath(QStringLiteral("screenshots"));
  }
  void qmlEngineAvailable(QQmlEngine* engine) { prepareEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(frame, FrameSetup)
#include "tst_frame.moc"
