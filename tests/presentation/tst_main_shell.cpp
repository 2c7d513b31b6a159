#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "core/service_locator.h"
#include "platform/key_value_store.h"
#include "presentation/controllers/notifications_controller.h"
#include "presentation/controllers/screen_controllers.h"
#include "presentation/root_window.h"
#include "presentation/zelmora_app.h"
#include "root_window_fixture.h"
#include "services/settings/theme_service.h"

// What the shell's Qt Quick tests reach beyond the screen: the unread count the notifications will set, and the
// theme service the toggle switches.
class ShellTestHooks : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE void setUnreadCount(int count) { ServiceLocator::find<NotificationsController>()->setUnreadCount(count); }
  Q_INVOKABLE bool themeServiceIsDark() const { return ServiceLocator::find<ThemeService>()->isDarkMode(); }
};

// Runs the main view's Qt Quick tests (shell/tst_main_shell.qml) with the screen controllers registered, a
// preferences file of its own and the theme service over it.
class ShellSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() {
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    m_preferences = ServiceLocator::put(new KeyValueStore(m_folder.filePath("preferences.ini"), this));
    ServiceLocator::put(new ThemeService(*m_preferences, this));
    registerScreenControllers();
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    prepareEngine(*engine);
    qmlRegisterSingletonInstance("ShellTest", 1, 0, "ShellHooks", &m_hooks);
  }

 private:
  QTemporaryDir m_folder;
  KeyValueStore* m_preferences = nullptr;
  ShellTestHooks m_hooks;
};

QUICK_TEST_MAIN_WITH_SETUP(main_shell, ShellSetup)
#include "tst_main_shell.moc"
