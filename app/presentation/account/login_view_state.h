#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "presentation/frame/view_state.h"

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
  Q_PROPERTY(QString identifier MEMBER m_identifier NOTIFY identifierChanged)
  Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)
  Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
  Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY confirmPasswordChanged)
  Q_PROPERTY(bool obscurePassword MEMBER m_obscurePassword NOTIFY obscurePasswordChanged)
  Q_PROPERTY(bool obscureConfirmPassword MEMBER m_obscureConfirmPassword NOTIFY obscureConfirmPasswordChanged)
  Q_PROPERTY(bool isSignUp MEMBER m_isSignUp NOTIFY isSignUpChanged)
  Q_PROPERTY(bool canUseBiometric READ canUseBiometric NOTIFY canUseBiometricChanged)

 public:
  static inline const QString kNoConnection =
      QStringLiteral("لا يوجد اتصال بالإنترنت. يرجى التحقق من الشبكة والمحاولة مرة أخرى.");
  static inline const QString kEnableReason = QStringLiteral("قم بتأكيد هويتك لتفعيل البصمة");
  static inline const QString kUnkeptSession = QStringLiteral(
      "لا يمكن حفظ الجلسة على هذا الجهاز لعدم توفر مخزن آمن لبيانات الدخول، لذلك سيلزم تسجيل الدخول عند كل تشغيل.");

  // Composed from the registered services (startup/compose_account.cpp); without the account service the screen does nothing.
  explicit LoginViewState(QObject* parent = nullptr);
  LoginViewState(AuthService* auth, BiometricService* biometric, NetworkService* network, Navigator* navigator,
                 QObject* parent = nullptr);

  bool canUseBiometric() const;

  // The controls; each starts its operation without waiting for it.
  Q_INVOKABLE void submit();
  Q_INVOKABLE void biometricLogin();
  Q_INVOKABLE void forgotPassword();
  // The screen is shown: where no credential store answers, says (once for the program's run) that the session
  // cannot be kept and the user will sign in at each start.
  Q_INVOKABLE void tellWhenTheSessionCannotBeKept();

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
  // The account service is there and the backend can be reached; offline, says so (or that the settings file is
  // missing or unusable, on a machine without one).
  bool canReachBackend();
  // The first rule of the sign-up form that the entries break, in the order the user is told.
  std::optional<QString> signUpFailure(const QString& email, const QString& phone) const;
  // Runs a sign-in call with the busy flag; on success the device's check is offered or kept up to date.
  QCoro::Task<void> signIn(std::function<QCoro::Task<std::optional<QString>>()> call, QString email);
  void showError(const QString& message);

  QPointer<AuthService> m_auth;
  QPointer<BiometricService> m_biometric;
  QPointer<NetworkService> m_network;
  // A sign-in or sign-up runs: Enter again is ignored.
  bool m_submitting = false;
  QString m_identifier;
  QString m_phone;
  QString m_password;
  QString m_confirmPassword;
  bool m_obscurePassword = true;
  bool m_obscureConfirmPassword = true;
  bool m_isSignUp = false;
};
