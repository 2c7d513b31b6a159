#include "presentation/frame/home_screen.h"

#include <QJsonValue>
#include <QVariant>
#include <utility>

namespace {
// A missing key, null or blanks count as empty; a number counts by its text.
bool hasText(const QJsonObject& profile, const char* key) {
  return !profile.value(QLatin1String(key)).toVariant().toString().trimmed().isEmpty();
}
}  // namespace

HomeScreen selectHomeScreen(const HomeInputs& inputs) {
  if (!inputs.servicesReady) return inputs.isLoggingOut ? HomeScreen::Logout : HomeScreen::Splash;
  if (inputs.isPasswordRecovery) return HomeScreen::ResetPassword;
  if (inputs.isLoggedIn && inputs.isLoadingStore) return HomeScreen::Splash;
  if (inputs.isFirstRun) return HomeScreen::Onboarding;
  if (!inputs.isLoggedIn) return HomeScreen::Login;
  if (inputs.isAdmin) return HomeScreen::AdminNotice;
  // Every read of the account's profile lays one over it (the kept copy, the server's row, or, failing both, the
  // read's error): an empty one is still being read, and the screen it decides is not known yet.
  if (inputs.profile.isEmpty()) return HomeScreen::Splash;
  if (inputs.isEmployee || (hasText(inputs.profile, "shop_name") && hasText(inputs.profile, "phone")))
    return HomeScreen::Main;
  return HomeScreen::SetupStore;
}

std::optional<HomeScreen> upcomingHomeScreen(const HomeInputs& inputs) {
  if (inputs.servicesReady || !inputs.stepsDone || inputs.isLoggingOut) return std::nullopt;
  HomeInputs ready = inputs;
  ready.servicesReady = true;
  if (selectHomeScreen(ready) != HomeScreen::Main) return std::nullopt;
  return HomeScreen::Main;
}

QString homeScreenView(HomeScreen screen) {
  switch (screen) {
    case HomeScreen::Splash:
      return QStringLiteral("SplashView");
    case HomeScreen::Logout:
      return QStringLiteral("LogoutView");
    case HomeScreen::ResetPassword:
      return QStringLiteral("ResetPasswordView");
    case HomeScreen::Onboarding:
      return QStringLiteral("OnboardingView");
    case HomeScreen::AdminNotice:
      return QStringLiteral("AdminAccessNoticeView");
    case HomeScreen::Main:
      return QStringLiteral("MainView");
    case HomeScreen::SetupStore:
      return QStringLiteral("SetupStoreView");
    case HomeScreen::Login:
      return QStringLiteral("LoginView");
  }
  return {};
}

QString logoutStatusLine(const QString& loadingStatus) {
  static const std::pair<QString, QString> kLines[] = {
      {QStringLiteral("الإعدادات"), QStringLiteral("تطهير الإعدادات المؤقتة...")},
      {QStringLiteral("الجهاز"), QStringLiteral("إلغاء ترخيص الجلسة على الجهاز...")},
      {QStringLiteral("الهوية"), QStringLiteral("إغلاق الجلسة وتشفير المفاتيح...")},
      {QStringLiteral("الطابعة"), QStringLiteral("إغلاق اتصالات الأجهزة الملحقة...")},
      {QStringLiteral("التطهير"), QStringLiteral("جاري التطهير الأمني وتأمين الجلسة...")},
  };
  for (const auto& [word, line] : kLines) {
    if (loadingStatus.contains(word)) return line;
  }
  return QStringLiteral("جاري إغلاق الجلسة بأمان...");
}
