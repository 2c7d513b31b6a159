/*
 * Registers accounts, finds the email behind a typed phone number and asks for password resets,
 * all through the backend. registerAccount checks that the email and then the phone are free,
 * signs up and, when the server answers with a session, loads the profile and signs out again. An
 * AppError caught here reaches the caller as a value: a message or, in the phone lookup, an
 * address built from the digits.
 */
#include "services/auth/account_registration.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/phone_helper.h"
#include "core/utils/type_parser.h"
#include "services/auth/account_access.h"
#include "services/auth/account_session.h"
#include "services/auth/auth_errors.h"
#include "services/backend/backend_client.h"

AccountRegistration::AccountRegistration(BackendClient& backend, AccountSession& session, QObject* parent)
    : QObject(parent), m_backend(backend), m_session(&session), m_loader(backend) {}

QCoro::Task<AccountRegistration::Registration> AccountRegistration::registerAccount(QString email, QString password,
                                                                                    QString phone) {
  QPointer<AccountRegistration> self(this);
  try {
    const QJsonObject emailCheck{{QStringLiteral("email_to_check"), email}};
    const QJsonValue exists = co_await m_backend.rpc(QStringLiteral("check_email_exists"), emailCheck);
    // toBool gives false for an answer that is not a JSON boolean, so only a plain true stops the
    // registration here.
    if (exists.toBool()) co_return Registration{QStringLiteral("هذا البريد الإلكتروني مسجل بالفعل")};
    const QString normalized = PhoneHelper::normalize(phone);
    // A phone that normalizes to nothing skips the check, and the account is registered with an
    // empty phone.
    if (!normalized.isEmpty()) {
      const QJsonObject phoneCheck{{QStringLiteral("p_phone"), normalized}};
      const QJsonValue holder = co_await m_backend.rpc(QStringLiteral("email_for_phone"), phoneCheck);
      if (!textForm(holder).trimmed().isEmpty())
        co_return Registration{QStringLiteral("رقم الهاتف هذا مسجل بالفعل بحساب آخر")};
    }
    if (!self || !m_session) co_return Registration{};
    // Lives until the try block is left, so it spans the sign-up, the profile load and the
    // sign-out alike.
    const AccountSession::OwnCall own(m_session);
    const QJsonObject metadata{{QStringLiteral("email"), email}, {QStringLiteral("phone"), normalized}};
    const SignUpResult result =
        co_await m_backend.auth()->signUp(email, password, metadata, QLatin1String(kAuthRedirectUrl));
    // Without a session in the answer there is no profile to load and nothing to sign out of.
    if (!self || !result.session) co_return Registration{};
    // A server that confirms accounts at once answered with a session: the row is made now, so the phone is the
    // account's from the start, and this session ends; the caller signs in as any sign-in does.
    try {
      // The account exists by now, so a BackendError here is only logged and the sign-out below
      // still runs.
      co_await m_loader.load(result.session->user);
    } catch (const BackendError& error) {
      qCInfo(lcAuth).noquote() << "[AccountRegistration]"
                               << "The new account's profile is left to its first sign-in:" << error.message();
    }
    // This object may be gone after the wait, and m_backend is reached through it.
    if (self) co_await m_backend.auth()->signOut();
    co_return Registration{std::nullopt, true};
  } catch (const AppError& error) {
    co_return Registration{AuthErrors::messageFor(error)};
  }
}

QCoro::Task<std::optional<QString>> AccountRegistration::resolveEmailFromPhoneOrEmail(QString text) {
  const QString typed = text.trimmed();
  if (typed.contains(QLatin1Char('@'))) co_return typed;
  const QString digits = PhoneHelper::normalize(typed);
  // Fewer than nine digits give no address. From nine on there is always one: the email looked up
  // or the one built at the end.
  if (digits.size() < 9) co_return std::nullopt;
  try {
    const QJsonObject lookup{{QStringLiteral("p_phone"), digits}};
    const QString email = textForm(co_await m_backend.rpc(QStringLiteral("email_for_phone"), lookup)).trimmed();
    if (!email.isEmpty()) co_return email;
  } catch (const AppError& error) {
    qCInfo(lcAuth).noquote() << "[AccountRegistration]"
                             << "resolveEmailFromPhoneOrEmail error:" << error.message();
  }
  // Reached when the lookup finds no email and also when it fails, so an error there does not stop
  // the sign-in attempt.
  co_return digits + QLatin1String(AccountAccess::kPhoneAccountEmailDomain);
}

// No value means the request went through; a value is the error's text, the reverse of
// resolveEmailFromPhoneOrEmail, where no value is the failure.
QCoro::Task<std::optional<QString>> AccountRegistration::sendPasswordResetEmail(QString email) {
  try {
    co_await m_backend.auth()->resetPasswordForEmail(email, QLatin1String(kAuthRedirectUrl));
  } catch (const AppError& error) {
    qCInfo(lcAuth).noquote() << "[AccountRegistration]"
                             << "sendPasswordResetEmail error:" << error.message();
    co_return error.message();
  }
  co_return std::nullopt;
}
