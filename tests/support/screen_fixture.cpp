/*
 * Puts a signed-in account, its services and the application's window together for a screen test,
 * and takes the window down again. setUpServices comes before openWindow, because the window is
 * driven with the navigator made there; setDark needs an open window, waitForNoRoute and
 * closeScreens need the navigator. The list handed to openFrameWindow is the one expectNoWarnings
 * reads and empties.
 */
#include "screen_fixture.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <algorithm>
#include <utility>

#include "await_task.h"
#include "core/service_locator.h"
#include "presentation/frame/root_window.h"
#include "root_window_fixture.h"

ScreenFixture::~ScreenFixture() {
  // Runs before the members are destroyed, so the window goes while the engine and the services
  // still exist.
  closeWindow();
}

void ScreenFixture::prepareScreens() {
  RootWindowFixture::keepGlDriverLoaded();
  prepareAppearance();
  QDir().mkpath(QStringLiteral("screenshots"));
}

void ScreenFixture::failOnQmlWarnings() {
  QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):")));
}

void ScreenFixture::setUpServices(QObject* owner, const QJsonObject& profile) {
  m_preferences = std::make_unique<KeyValueStore>(m_folder.filePath(QStringLiteral("preferences.ini")));
  m_account = std::make_unique<TestAccount>(m_preferences.get());
  m_account->signIn(BackendUser{QStringLiteral("me"), QStringLiteral("me@shop.example")}, profile);
  // The lambda asks for the user id each time it is called, so the id is not fixed here.
  m_shared =
      std::make_unique<SharedSettingsService>(&m_account->backend, [this] { return m_account->auth.activeUserId(); });
  m_settings = std::make_unique<SettingsService>(*m_preferences, *m_shared, m_account->auth);
  awaitTask(m_settings->init());
  m_currency = std::make_unique<CurrencyService>(*m_preferences);
  m_navigator = ServiceLocator::put(new Navigator(owner));
  ServiceLocator::put(&m_account->auth);
  ServiceLocator::put(m_settings.get());
  ServiceLocator::put(m_currency.get());
}

void ScreenFixture::waitForNoToolTip(QQuickWindow* window) {
  QTest::mouseMove(window, QPoint(2, window->height() - 2));
  for (QQuickItem* child : window->contentItem()->childItems())
    if (child->inherits("QQuickOverlay"))
      QTRY_VERIFY(std::ranges::none_of(child->childItems(), &QQuickItem::isVisible));
}

bool ScreenFixture::openWindow(const QString& homeView, QSize size) {
  m_window = openFrameWindow(m_engine, homeView, size, m_warnings);
  if (!m_window) return false;
  drive(m_window, m_navigator);
  return true;
}

bool ScreenFixture::showWindow(const QString& homeView, QSize size) {
  // m_window is null after a failed open, so the wait must be skipped then.
  return openWindow(homeView, size) && QTest::qWaitForWindowExposed(m_window);
}

void ScreenFixture::closeWindow() {
  // The member is null before the delete starts, so the destructor can call this again after a
  // test has.
  delete std::exchange(m_window, nullptr);
}

void ScreenFixture::setDark(bool dark) {
  QVERIFY(QMetaObject::invokeMethod(m_window, "setDark", Q_ARG(QVariant, dark)));
}

void ScreenFixture::waitForNoRoute() {
  QTRY_COMPARE(m_navigator->depth(), 0);
}

void ScreenFixture::closeScreens() {
  m_navigator->popToRoot();
  m_navigator->closeAllSnackbars();
  waitForNoRoute();
}

void ScreenFixture::expectNoWarnings() {
  // Emptied before the check, so a failure does not carry its warnings into the next call.
  const QStringList warnings = std::exchange(m_warnings, {});
  QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}
