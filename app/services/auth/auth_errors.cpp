/*
 * Sorts backend failures by matching their status, code and text against fixed lists, for the
 * session and the account operations to act on. The text matches are case-sensitive searches for a
 * fragment, so they depend on the server's exact wording.
 */
#include "services/auth/auth_errors.h"

#include <QStringList>
#include <utility>

#include "core/errors.h"

QString AuthErrors::translate(const QString& message) {
  static const std::pair<const char*, const char*> kTexts[] = {
      {"Invalid login credentials", "بيانات الدخول غير صحيحة"},
      {"User already registered", "هذا البريد الإلكتروني مسجل بالفعل"},
      {"Password should be at least 6 characters", "كلمة المرور يجب أن تكون 6 أحرف على الأقل"},
      // Password hashes read only the first 72 bytes, so the server refuses a longer password.
      {"Password cannot be longer than", "كلمة المرور طويلة جداً، يرجى اختيار كلمة مرور أقصر"},
      {"Email not confirmed", "يرجى تأكيد البريد الإلكتروني من الرسالة المرسلة إليك أولاً"},
  };
  for (const auto& [english, arabic] : kTexts) {
    // The first fragment found wins, so a message may carry more text around it. The fragments are
    // plain ASCII, but the Arabic needs fromUtf8().
    if (message.contains(QLatin1String(english))) return QString::fromUtf8(arabic);
  }
  return message;
}

bool AuthErrors::endsSession(const BackendError& error) {
  // Comes before the lists, so it outranks them: status 503 with the text "JWT expired" gives
  // false, while status 400 with the code "bad_jwt" gives true. Status 403 with nothing listed
  // falls through to false.
  if (error.status() == 0 || error.status() >= 500) return false;
  static const QStringList kCodes = {QStringLiteral("401"),
                                     QStringLiteral("PGRST301"),
                                     QStringLiteral("PGRST303"),
                                     QStringLiteral("23503"),
                                     QStringLiteral("bad_jwt"),
                                     QStringLiteral("session_not_found"),
                                     QStringLiteral("user_not_found"),
                                     QStringLiteral("refresh_token_not_found"),
                                     QStringLiteral("refresh_token_already_used")};
  if (error.status() == 401 || kCodes.contains(error.code())) return true;
  static const QStringList kTexts = {QStringLiteral("foreign key constraint"),
                                     QStringLiteral("User not found"),
                                     QStringLiteral("JWT expired"),
                                     QStringLiteral("Invalid Refresh Token"),
                                     QStringLiteral("invalid claim"),
                                     QStringLiteral("not present in table \"users\"")};
  for (const QString& text : kTexts) {
    if (error.message().contains(text) || error.details().contains(text)) return true;
  }
  return false;
}

QString AuthErrors::messageFor(const AppError& error) {
  // The dynamic type decides: an AppError that is not a BackendError gets the prefix and is not
  // looked up in the table.
  if (dynamic_cast<const BackendError*>(&error)) return translate(error.message());
  return QStringLiteral("حدث خطأ غير متوقع: ") + error.message();
}

bool AuthErrors::phoneTaken(const AppError& error) {
  const auto* backend = dynamic_cast<const BackendError*>(&error);
  // The code alone is not enough: the message must also name the phone key, or a clash on some
  // other key would be reported as a taken number.
  return backend && backend->code() == QLatin1String("23505") &&
         backend->message().contains(QLatin1String("profiles_phone_digits_key"));
}
