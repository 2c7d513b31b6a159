/*
 * Picks the login link out of the program's arguments, holds it until the services are ready, then
 * exchanges its code for a session. openFrom() and the ready signal both lead to openWaiting(), so
 * whichever comes last starts open(). That coroutine turns a bad link, an absent client or a
 * refused exchange into a message, which it returns and, while this object lives, shows.
 */
#include "presentation/account/login_callback.h"

#include <QUrlQuery>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/startup_state.h"
#include "services/auth/auth_service.h"
#include "services/backend/auth_client.h"

LoginCallback::LoginCallback(AuthClient* auth, Navigator* navigator, QObject* parent)
    : QObject(parent), m_auth(auth), m_navigator(navigator) {
  connect(&StartupState::instance(), &StartupState::servicesReadyChanged, this, &LoginCallback::openWaiting);
}

std::optional<QUrl> LoginCallback::findLink(const QStringList& arguments) {
  const QUrl expected(QString::fromLatin1(AuthService::kAuthRedirectUrl));
  for (const QString& argument : arguments) {
    const QUrl url(argument, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(expected.scheme(), Qt::CaseInsensitive) == 0 &&
        url.host() == expected.host() && (url.path().isEmpty() || url.path() == QLatin1String("/")))
      return url;
  }
  return std::nullopt;
}

void LoginCallback::openFrom(const QStringList& arguments) {
  m_waiting = findLink(arguments);
  openWaiting();
}

void LoginCallback::openWaiting() {
  if (!m_waiting || !StartupState::instance().servicesReady()) return;
  // The link is taken out before it is opened, so a repeated ready signal finds nothing waiting
  // and the code is not sent twice.
  const QUrl link = *m_waiting;
  m_waiting.reset();
  detach(open(link), lcAuth(), QStringLiteral("Opening the login link"));
}

QCoro::Task<std::optional<QString>> LoginCallback::open(QUrl link) {
  const QUrlQuery query(link);
  const QString code = query.queryItemValue(QStringLiteral("code"));
  std::optional<QString> failure;
  // An error parameter rules the link out even when it carries a code too.
  if (query.hasQueryItem(QStringLiteral("error")) || code.isEmpty()) {
    qCInfo(lcAuth()).noquote() << "[LoginCallback]"
                               << "The link carries no code:" << query.queryItemValue(QStringLiteral("error_code"));
    failure = QStringLiteral("رابط البريد غير صالح أو انتهت صلاحيته، يرجى طلب رابط جديد");
  } else if (!m_auth) {
    failure = QStringLiteral("تعذر فتح الرابط، يرجى المحاولة مرة أخرى");
  } else {
    const AliveGuard self(this);
    // Only a BackendError becomes a message; other exceptions leave through the task.
    try {
      co_await m_auth->exchangeCodeForSession(code);
      co_return std::nullopt;
    } catch (const BackendError& error) {
      qCWarning(lcAuth()).noquote() << "[LoginCallback]"
                                    << "Exchanging the link's code failed:" << error.code() << error.message();
      // No answer keeps the message that says so; a refused code was used already or asked for on another device.
      failure = error.status() == 0 ? error.message()
                                    : QStringLiteral(
                                          "هذا الرابط مستخدم من قبل أو طُلب من جهاز آخر، يرجى طلب رابط "
                                          "جديد من هذا الجهاز");
    }
    // This object may have gone during the exchange, and m_navigator with it: the message is then
    // returned but not shown.
    if (!self) co_return failure;
  }
  if (m_navigator)
    m_navigator->showSnackbar(SnackbarRequest{QStringLiteral("خطأ"), *failure, SnackbarRequest::Tone::Error, 5000});
  co_return failure;
}
