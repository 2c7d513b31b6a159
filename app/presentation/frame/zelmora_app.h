#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

#include "app_export.h"
#include "presentation/frame/home_screen.h"

class QJSEngine;
class QQmlEngine;

// The ways out of a session that the interface starts, as start-up gives them: the restart (everything closed,
// signed out, back at the login screen), the same keeping the local data for the same store (after a password
// reset), and the plain sign-out.
struct SessionExits {
  std::function<QCoro::Task<void>()> restart;
  std::function<QCoro::Task<void>()> restartKeepingLocalData;
  std::function<QCoro::Task<void>()> signOut;
};

// The root view's side in C++: which screen stands under everything pushed over the root (re-chosen whenever a
// value the choice read changes), the look, the status line of the logout screen, and the two ways out of a
// session that the interface starts (the restart and the administrator's sign-out).
//
// It reads the session, the settings and the theme through their observable properties by name ("isLoggedIn",
// "isPasswordRecovery", "isAdmin", "isEmployee", "profile"; "isFirstRun"; "isDarkMode") and follows their change
// signals, as a QML binding would; a property a service does not have reads as false or empty.
class APP_EXPORT ZelmoraApp : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString homeView READ homeView NOTIFY homeChanged)
  Q_PROPERTY(QUrl homeUrl READ homeUrl NOTIFY homeChanged)
  Q_PROPERTY(QUrl upcomingHomeUrl READ upcomingHomeUrl NOTIFY upcomingHomeChanged)
  Q_PROPERTY(bool darkMode READ darkMode NOTIFY darkModeChanged)
  Q_PROPERTY(QUrl logoUrl READ logoUrl CONSTANT)
  Q_PROPERTY(QString logoutStatusLine READ logoutStatusLine NOTIFY logoutStatusLineChanged)

 public:
  explicit ZelmoraApp(SessionExits exits, QObject* parent = nullptr);
  // The registered root view (one whose ways out do nothing is registered now when none is).
  static ZelmoraApp* create(QQmlEngine*, QJSEngine*);

  void watch(QObject* session, QObject* settings, QObject* theme);

  HomeScreen home() const { return m_home; }
  QString homeView() const { return homeScreenView(m_home); }
  // The screen's file, or the placeholder that names a screen not built yet.
  QUrl homeUrl() const;
  // The screen to make hidden behind the splash (upcomingHomeScreen); empty when none.
  QUrl upcomingHomeUrl() const;
  bool darkMode() const;
  QUrl logoUrl() const;
  QString logoutStatusLine() const;

  HomeInputs inputs() const;

  // Not awaited from QML; the returned task is for tests.
  Q_INVOKABLE void restartApp();
  Q_INVOKABLE void signOutAdministrator();
  QCoro::Task<void> restart();
  QCoro::Task<void> restartKeepingLocalData();
  QCoro::Task<void> administratorSignOut();

 signals:
  void homeChanged();
  void upcomingHomeChanged();
  void darkModeChanged();
  void logoutStatusLineChanged();

 private slots:
  void reselect();

 private:
  void follow(QObject* source);

  SessionExits m_exits;
  QPointer<QObject> m_session;
  QPointer<QObject> m_settings;
  QPointer<QObject> m_theme;
  HomeScreen m_home = HomeScreen::Splash;
  std::optional<HomeScreen> m_upcoming;
};
