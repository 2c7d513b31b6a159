#pragma once

#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "screen_driver.h"
#include "services/remote/shared_settings_service.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "test_account.h"

// What a screen test sets up around its screens: the look and the screenshots folder, an account signed in with the
// settings and currency that follow it, the navigator, and the frame's window driven by the ScreenDriver. The
// members keep the names the tests use. A test that derives from RepositoryFixture too lists it first, so that the
// window and these services go before the store; controllers made children of the test go after both, as before.
class ScreenFixture : public ScreenDriver {
 public:
  ScreenFixture() = default;
  ScreenFixture(const ScreenFixture&) = delete;
  ScreenFixture& operator=(const ScreenFixture&) = delete;
  ~ScreenFixture();

  // The application's look, the GL driver kept for LeakSanitizer, and the "screenshots" folder; from initTestCase().
  static void prepareScreens();
  // Every QML warning fails the test; from init().
  static void failOnQmlWarnings();

  // Preferences in a temporary folder, the account signed in as "me" with `profile` as its row, the shared and local
  // settings (read once), the currency, and a navigator owned by `owner`; the navigator, the account's service, the
  // settings and the currency are registered with the ServiceLocator.
  void setUpServices(QObject* owner, const QJsonObject& profile = {{"id", "me"}});

  // The frame in its window with `homeView` at home, driven by this fixture; false when it could not be made. The
  // window may not be exposed yet.
  bool openWindow(const QString& homeView, QSize size);
  // As openWindow, and false too while the window is not exposed.
  bool showWindow(const QString& homeView, QSize size);
  void closeWindow();

  void setDark(bool dark);
  void waitForNoRoute();
  // Pops every route and snackbar and waits until none is left.
  void closeScreens();
  // Moves the pointer to a corner of `window` and waits until the tooltip of what it hovered has faded out (the
  // overlay holds it until then), so a screenshot shows none.
  static void waitForNoToolTip(QQuickWindow* window);
  // Fails on the QML warnings printed since the last call.
  void expectNoWarnings();

 protected:
  QTemporaryDir m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<TestAccount> m_account;
  std::unique_ptr<SharedSettingsService> m_shared;
  std::unique_ptr<SettingsService> m_settings;
  std::unique_ptr<CurrencyService> m_currency;
  Navigator* m_navigator = nullptr;
  QQmlApplicationEngine m_engine;
  QQuickWindow* m_window = nullptr;
  QStringList m_warnings;
};
