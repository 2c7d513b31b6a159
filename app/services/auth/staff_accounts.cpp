/*
 * Turns each staff change into a call to one backend procedure, and its outcome into none or a
 * message. Creating and updating first normalise the invoice prefix, send it inside the
 * permissions, and then write it again to the profiles row through storePrefix. A BackendError
 * from the procedure is logged and becomes the returned text; one from storePrefix is only logged,
 * since the account change already stands by then. The only state is the reference to the backend
 * client, which must outlive this object and any operation still running.
 */
#include "services/auth/staff_accounts.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/auth/auth_errors.h"
#include "services/backend/backend_client.h"

namespace {

const QString kPrefixKey = QStringLiteral("invoice_prefix");

// " ab " becomes "AB"; a string of blanks becomes empty, which the code below takes as no prefix.
QString prefixOf(const QString& entered) {
  return entered.trimmed().toUpper();
}

// Works on its own copy of the permissions. An empty prefix removes the key, so one already
// present in the permissions passed in does not survive.
QJsonObject withPrefix(QJsonObject permissions, const QString& prefix) {
  if (prefix.isEmpty())
    permissions.remove(kPrefixKey);
  else
    permissions.insert(kPrefixKey, prefix);
  return permissions;
}

// The password rules the server enforces, in Arabic; none for any other refusal.
std::optional<QString> passwordRefusal(const BackendError& error) {
  const QString translated = AuthErrors::translate(error.message());
  // An unchanged text means the translator did not recognise the message, so the caller falls back
  // to its general one.
  if (translated == error.message()) return std::nullopt;
  return translated;
}

}  // namespace

StaffAccounts::StaffAccounts(BackendClient& backend) : m_backend(backend) {}

QCoro::Task<std::optional<QString>> StaffAccounts::create(QString email, QString fullName, QString invoicePrefix,
                                                          QString password, QJsonObject permissions, QString ownerId) {
  const QString prefix = prefixOf(invoicePrefix);
  QString staffId;
  try {
    const QJsonObject arguments{{QStringLiteral("staff_email"), email},
                                {QStringLiteral("staff_password"), password},
                                {QStringLiteral("staff_permissions"), withPrefix(permissions, prefix)},
                                {QStringLiteral("staff_owner_id"), ownerId},
                                {QStringLiteral("staff_full_name"), fullName}};
    const QJsonValue created = co_await m_backend.rpc(QStringLiteral("create_staff_user"), arguments);
    // Anything but a JSON string gives an empty id here; the account still counts as created, and
    // only the column write below is skipped.
    staffId = created.toString();
  } catch (const BackendError& error) {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "createEmployee error:" << error.message();
    // The duplicate may be named in the message or in the details, so both are searched; the space
    // keeps a marker from forming across the join.
    const QString text = error.message() + QLatin1Char(' ') + error.details();
    for (const char* duplicate : {"Email exists", "users_email_partial_key", "duplicate key"}) {
      if (text.contains(QLatin1String(duplicate)))
        co_return QStringLiteral("هذا البريد الإلكتروني مسجل مسبقاً، يرجى استخدام بريد آخر.");
    }
    if (const std::optional<QString> refusal = passwordRefusal(error)) co_return refusal;
    co_return QStringLiteral("حدث خطأ أثناء إنشاء الحساب، يرجى المحاولة لاحقاً.");
  }
  if (!prefix.isEmpty() && !staffId.isEmpty()) co_await storePrefix(staffId, prefix);
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> StaffAccounts::update(QString staffId, QString fullName, QString invoicePrefix,
                                                          std::optional<QString> newPassword, QJsonObject permissions) {
  const QString prefix = prefixOf(invoicePrefix);
  try {
    // Without a new password the key is still sent, as JSON null.
    const QJsonObject arguments{
        {QStringLiteral("staff_id"), staffId},
        {QStringLiteral("staff_full_name"), fullName},
        {QStringLiteral("staff_permissions"), withPrefix(permissions, prefix)},
        {QStringLiteral("staff_password"), newPassword ? QJsonValue(*newPassword) : QJsonValue()}};
    co_await m_backend.rpc(QStringLiteral("update_staff_user"), arguments);
  } catch (const BackendError& error) {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "updateEmployee error:" << error.message();
    if (const std::optional<QString> refusal = passwordRefusal(error)) co_return refusal;
    co_return QStringLiteral("حدث خطأ أثناء تحديث الحساب، يرجى المحاولة لاحقاً.");
  }
  // Runs for a blank prefix too, since that is what clears the column. A refused update has
  // returned above and leaves the column alone.
  co_await storePrefix(staffId, prefix);
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> StaffAccounts::remove(QString staffId, QString ownerId) {
  try {
    const QJsonObject arguments{{QStringLiteral("staff_id"), staffId}, {QStringLiteral("staff_owner_id"), ownerId}};
    co_await m_backend.rpc(QStringLiteral("delete_staff_user"), arguments);
  } catch (const BackendError& error) {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "deleteEmployee error:" << error.message();
    co_return error.message();
  }
  co_return std::nullopt;
}

QCoro::Task<void> StaffAccounts::storePrefix(QString staffId, QString prefix) {
  try {
    // A blank prefix is written as null, not as an empty string.
    const QJsonObject change{{kPrefixKey, prefix.isEmpty() ? QJsonValue() : QJsonValue(prefix)}};
    co_await m_backend.from(QStringLiteral("profiles")).update(change).eq(QStringLiteral("id"), staffId).execute();
  } catch (const BackendError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "Storing the staff member's invoice prefix failed:" << error.message();
  }
}
