#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "presentation/view_states/view_state.h"

class AuthService;
class BiometricService;
class NetworkService;

// The login and sign-up screen's rules: one form in two modes (signing in by e-mail or phone number, or creating a
// store owner's account), the reset-link request, the sign-in by the device's check, and the offer to enable that
// check after a sign-in. The entries are kept here as typed; switching modes keeps them, and so does every error.
// Identifiers and phone numbers are used without the blanks around them; passwords exactly as typed.
//
// A successful sign-in makes the session active, and the root view replaces the screen by itself; the offer of the
// device's check outlives this object, over whatever screen comes next.
class APP_EXPORT LoginViewState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
  Q_PROPERTY(bool obscurePassword MEMBER m_obscurePassword NOTIFY obscurePasswordChanged)
  Q_PROPERTY(bool obscureConfirmPassword MEMBER m_obscureConfirmPassword NOTIFY obscureConfirmPasswordChanged)
  Q_PROPERTY(bool isSignUp READ isSignUp WRITE setSignUp NOTIFY isSignUpChanged)
  Q_PROPERTY(bool canUseBiometric READ canUseBiometric NOTIFY canUseBiometricChanged)

 public:
  static inline const QString kNoConnection =
      QStringLiteral("لا يوجد اتصال بالإنترنت. يرجى التحقق من الشبكة والمحاولة مرة أخرى.");
  static inline const QString kEnableReason = QStringLiteral("قم بتأكيد هويتك لتفعيل البصمة");

  // Takes the services from the locator (the device's check only when it is registered).
  explicit LoginViewState(QObject* parent = nullptr);
  LoginViewState(AuthService* auth, BiometricService* biometric, NetworkService* network, Navigator* navigator,
                 QObject* parent = nullptr);

  QString identifier() const { return m_identifier; }
  void setIdentifier(const QString& text);
  QString phone() const { return m_phone; }
  void setPhone(const QString& text);
  QString password() const { return m_password; }
  void setPassword(const QString& text);
  QString confirmPassword() const { return m_confirmPassword; }
  void setConfirmPassword(const QString& text);
  bool isSignUp() const { return m_isSignUp; }
  void setSignUp(bool signUp);
  bool canUseBiometric() const;

  // The controls; each starts its operation without waiting for it.
  Q_INVOKABLE void submit() { handleSubmit(); }
  Q_INVOKABLE void biometricLogin() { handleBiometricLogin(); }
  Q_INVOKABLE void forgotPassword() { handleForgotPassword(); }
  Q_INVOKABLE void showGoogleNotice();

  QCoro::Task<void> handleSubmit();
  QCoro::Task<void> handleBiometricLogin();
  QCoro::Task<void> handleForgotPassword();

 signals:
  void identifierChanged();
  void phoneChanged();
  void passwordChanged();
  void confirmPasswordChanged();
  void obscurePasswordChanged();
  void obscureConfirmPasswordChanged();
  void isSignUpChanged();
  void canUseBiometricChanged();

 private:
  bool isConnected() const;
  // The first rule of the sign-up form that the entries break, in the order the user is told.
  std::optional<QString> signUpFailure(const QString& email, const QString& phone) const;
  // Runs a sign-in call with the busy flag; on success the device's check is offered or kept up to date.
  QCoro::Task<void> signIn(std::function<QCoro::Task<std::optional<QString>>()> call, QString email);
  void showError(const QString& message);

  QPointer<AuthService> m_auth;
  QPointer<BiometricService> m_biometric;
  QPointer<NetworkService> m_network;
  QString m_identifier;
  QString m_phone;
  QString m_password;
  QString m_confirmPassword;
  bool m_obscurePassword = true;
  bool m_obscureConfirmPassword = true;
  bool m_isSignUp = false;
};
