#include "presentation/account/reset_password_view_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/zelmora_app.h"
#include "services/auth/auth_service.h"

ResetPasswordViewState::ResetPasswordViewState(AuthService* auth, ZelmoraApp* app, Navigator* navigator,
                                               QObject* parent)
    : ViewState(navigator, parent), m_auth(auth), m_app(app) {}

QCoro::Task<void> ResetPasswordViewState::handleSubmit() {
  if (!m_auth) co_return;
  const QString title = QStringLiteral("خطأ");
  if (m_newPassword.isEmpty() || m_confirmPassword.isEmpty()) {
    showError(title, QStringLiteral("يرجى ملء جميع الحقول"), true);
    co_return;
  }
  if (m_newPassword != m_confirmPassword) {
    showError(title, QStringLiteral("كلمتا السر غير متطابقتين"), true);
    co_return;
  }
  const AliveGuard self = alive();
  QPointer<AuthService> auth = m_auth;
  QPointer<ZelmoraApp> app = m_app;
  QPointer<Navigator> navigator = m_navigator;
  setLoading(true);
  const std::optional<QString> failure = co_await auth->forceSetPassword(m_newPassword);
  if (!self) co_return;
  setLoading(false);
  if (failure) {
    showError(title, *failure, true);
    co_return;
  }
  const SnackbarRequest saved{QStringLiteral("تم بنجاح"),
                              QStringLiteral("تم تحديث كلمة السر بنجاح! يرجى تسجيل الدخول بكلمة السر الجديدة."),
                              SnackbarRequest::Tone::Success, 4000};
  emit messageShown(saved.title, saved.message);
  // The restart closes every snackbar, so the message is shown once it is done, over the login screen. The user signs
  // in again at once with the new password, so the unsent operations stay for the same store.
  if (app) co_await app->restartKeepingLocalData();
  if (navigator) navigator->showSnackbar(saved);
}

void ResetPasswordViewState::submit() {
  detach(handleSubmit(), lcUi(), QStringLiteral("Setting the new password"));
}
