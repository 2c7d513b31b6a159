#include "services/sync/push_failure.h"

#include <QStringList>

#include "core/errors.h"

namespace {

bool isExpiredToken(const BackendError& error) {
  static const QStringList codes{QStringLiteral("PGRST301"), QStringLiteral("PGRST303"), QStringLiteral("401")};
  const QString message = error.message().toLower();
  return error.status() == 401 || codes.contains(error.code()) || message.contains(QLatin1String("jwt")) ||
         message.contains(QLatin1String("expired"));
}

}  // namespace

PushFailure PushFailure::of(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendError& backend) {
    const QString description =
        backend.code().isEmpty() ? backend.message() : backend.code() + QStringLiteral(": ") + backend.message();
    if (backend.code() == QLatin1String("42501")) return {Kind::Refused, description};
    if (isExpiredToken(backend)) return {Kind::ExpiredToken, description};
    if (backend.status() == 0) return {Kind::NoAnswer, description};
    return {Kind::Attempt, description};
  } catch (const AppError& other) {
    return {Kind::Attempt, other.message()};
  } catch (const std::exception& other) {
    return {Kind::Attempt, QString::fromUtf8(other.what())};
  } catch (...) {
    return {Kind::Attempt, QStringLiteral("unknown error")};
  }
}
