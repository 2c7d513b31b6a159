/*
 * Turns a caught exception into the push's decision about a queue row, with one text for the log
 * and one for the user. The error is rethrown to recover its type, and a backend error is then
 * sorted by code, session state and status, in that order. Refused and NoAnswer come only from
 * backend errors; other exceptions count as one attempt.
 */
#include "services/sync/push_failure.h"

#include "core/errors.h"
#include "services/backend/auth_client.h"

namespace {

// What a refusal means for the user, by the backend's code (PostgreSQL's, or the REST layer's).
QString refusalReason(const BackendError& error) {
  const QString code = error.code();
  QString reason;
  if (code == QLatin1String("42501"))
    reason = QStringLiteral("السيرفر لا يسمح لهذا الحساب بتعديل هذا السجل");
  else if (code == QLatin1String("23505"))
    reason = QStringLiteral("يوجد على السيرفر سجل آخر بالبيانات نفسها");
  else if (code == QLatin1String("23503"))
    reason = QStringLiteral("السجل مرتبط بسجل غير موجود على السيرفر");
  else if (code == QLatin1String("23502"))
    reason = QStringLiteral("حقل مطلوب فارغ في السجل");
  else if (code.startsWith(QLatin1String("22")))
    reason = QStringLiteral("قيمة غير صالحة في السجل");
  else if (code == QLatin1String("42703") || code == QLatin1String("PGRST204"))
    reason = QStringLiteral("السيرفر لا يعرف أحد حقول السجل");
  else if (code == QLatin1String("42P01") || code == QLatin1String("PGRST205"))
    reason = QStringLiteral("الجدول غير موجود على السيرفر");
  else
    reason = QStringLiteral("رفض السيرفر العملية");
  // The code takes precedence over the HTTP status: "23505" ends the text with " (23505)", an
  // error without a code but with status 503 ends it with " (503)", and status 0 adds nothing.
  if (!code.isEmpty()) return reason + QStringLiteral(" (") + code + u')';
  return error.status() > 0 ? reason + QStringLiteral(" (%1)").arg(error.status()) : reason;
}

}  // namespace

PushFailure PushFailure::of(std::exception_ptr error) {
  try {
    // Needs a non-null pointer. Handlers are tried from top to bottom, so the general types must
    // stay below the specific ones, or these would lose their own reason.
    std::rethrow_exception(error);
  } catch (const BackendError& backend) {
    const QString description =
        backend.code().isEmpty() ? backend.message() : backend.code() + QStringLiteral(": ") + backend.message();
    if (backend.code() == QLatin1String("42501")) return {Kind::Refused, description, refusalReason(backend)};
    // The backend client renewed the session and sent the row again already; a refusal still is one attempt.
    if (AuthClient::isExpiredTokenRefusal(backend))
      return {Kind::Attempt, description, QStringLiteral("انتهت الجلسة ولم تُجدَّد")};
    // Status 0 means no HTTP response arrived. The queue walk stops on this kind without raising
    // the retry count, so an outage cannot use up a row's attempts.
    if (backend.status() == 0) return {Kind::NoAnswer, description, QStringLiteral("تعذر الوصول إلى السيرفر")};
    return {Kind::Attempt, description, refusalReason(backend)};
  } catch (const NotOnBackendError& missing) {
    // Counted as an attempt, so a later push tries again until the retry limit.
    return {Kind::Attempt, missing.message(), QStringLiteral("السجل الذي تخصه العملية غير موجود على السيرفر بعد")};
  } catch (const DataFormatError& unreadable) {
    return {Kind::Attempt, unreadable.message(), QStringLiteral("بيانات العملية غير صالحة")};
  } catch (const AppError& other) {
    return {Kind::Attempt, other.message(), QStringLiteral("تعذر تجهيز العملية للإرسال")};
  } catch (const std::exception& other) {
    return {Kind::Attempt, QString::fromUtf8(other.what()), QStringLiteral("تعذر تجهيز العملية للإرسال")};
  } catch (...) {
    return {Kind::Attempt, QStringLiteral("unknown error"), QStringLiteral("تعذر تجهيز العملية للإرسال")};
  }
}
