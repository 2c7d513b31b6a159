#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class AuthService;
class ZelmoraApp;

// The password reset screen's rules, shown while a recovery link's session is active: both entries filled and equal
// exactly as typed (a trailing blank makes them differ, and the password is saved with it), then the new password is
// set and the program restarts into the login screen, where the success message stays in view.
class APP_EXPORT ResetPasswordViewState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY newPasswordChanged)
  Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY confirmPasswordChanged)
  // One flag for both entries: showing one shows the other.
  Q_PROPERTY(bool obscurePasswords MEMBER m_obscurePasswords NOTIFY obscurePasswordsChanged)

 public:
  explicit ResetPasswordViewState(QObject* parent = nullptr);
  ResetPasswordViewState(AuthService* auth, ZelmoraApp* app, Navigator* navigator, QObject* parent = nullptr);

  Q_INVOKABLE void submit();
  QCoro::Task<void> handleSubmit();

 signals:
  void newPasswordChanged();
  void confirmPasswordChanged();
  void obscurePasswordsChanged();

 private:
  QPointer<AuthService> m_auth;
  QPointer<ZelmoraApp> m_app;
  QString m_newPassword;
  QString m_confirmPassword;
  bool m_obscurePasswords = true;
};
