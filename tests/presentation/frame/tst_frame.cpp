#include <QDir>
#include <QPointer>
#include <QQmlEngine>
#include <QtQuickTest>

#include "core/detach.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/root_window.h"
#include "root_window_fixture.h"

// Awaits a dialog through the navigator as a screen's C++ does, so the QML tests see whether and how it came back.
class AwaitedDialog : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged)
  Q_PROPERTY(QVariant answer READ answer NOTIFY answeredChanged)

 public:
  using QObject::QObject;

  Q_INVOKABLE void open(const QString& view, const QVariantMap& properties) {
    m_answered = false;
    m_answer.clear();
    emit answeredChanged();
    detach(await(view, properties), lcUi(), QStringLiteral("AwaitedDialog"));
  }

  bool answered() const { return m_answered; }
  QVariant answer() const { return m_answer; }

 signals:
  void answeredChanged();

 private:
  QCoro::Task<void> await(QString view, QVariantMap properties) {
    QPointer<AwaitedDialog> self(this);
    QCoro::Task<QVariant> asked = ServiceLocator::find<Navigator>()->openDialog(view, properties);
    const QVariant answer = co_await std::move(asked);
    if (!self) co_return;
    m_answer = answer;
    m_answered = true;
    emit answeredChanged();
  }

  bool m_answered = false;
  QVariant m_answer;
};

// Runs the frame's Qt Quick tests (frame/tst_frame.qml) with the application's look and its QML module.
class FrameSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    // The QML tests save their pictures here.
    QDir().mkpath(QStringLiteral("screenshots"));
    qmlRegisterType<AwaitedDialog>("FrameTest", 1, 0, "AwaitedDialog");
  }
  void qmlEngineAvailable(QQmlEngine* engine) { prepareEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(frame, FrameSetup)
#include "tst_frame.moc"
