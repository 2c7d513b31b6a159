/*
 * Derives an account's role, store, permissions and names from its profile row and the backend's
 * user record. Answers are computed anew on each call from members set at construction, so the
 * queries need no order among themselves. For owner and staff the role text decides first, and
 * owner_id counts only when the role is none of admin, user and employee. isAdmin, isOwner and
 * isEmployee feed hasPermission, which grantedPermissions asks for each key.
 */
#include "services/auth/account_access.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// Any JSON value read as trimmed text; a missing or null value gives the empty text.
QString trimmedText(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  // A value that is not a string goes through QVariant, so the number 12 reads as "12".
  return value.isString() ? value.toString().trimmed() : value.toVariant().toString().trimmed();
}

QString roleOf(const QJsonObject& map) {
  return trimmedText(map.value(QStringLiteral("role"))).toLower();
}

}  // namespace

const QStringList& AccountAccess::permissionKeys() {
  static const QStringList keys = {QStringLiteral("sales"),           QStringLiteral("purchases"),
                                   QStringLiteral("inventory"),       QStringLiteral("vault"),
                                   QStringLiteral("expenses"),        QStringLiteral("reports"),
                                   QStringLiteral("dashboard_stats"), QStringLiteral("settings")};
  return keys;
}

AccountAccess::AccountAccess(QJsonObject profile, std::optional<BackendUser> user, bool signedIn)
    : m_profile(std::move(profile)), m_user(std::move(user)), m_signedIn(signedIn) {}

bool AccountAccess::profileKnown() const {
  // Only the presence of the key is tested, not its value.
  return m_profile.contains(QStringLiteral("id"));
}

QString AccountAccess::role() const {
  return roleOf(m_profile);
}

QString AccountAccess::ownerId() const {
  return trimmedText(m_profile.value(QStringLiteral("owner_id")));
}

// Takes the profile as an argument, so a row other than m_profile can be judged against the same
// user. Without an owner_id and without a user the result is empty.
QString AccountAccess::storeOf(const QJsonObject& profile) const {
  const QString owner = trimmedText(profile.value(QStringLiteral("owner_id")));
  if (!owner.isEmpty()) return owner;
  return m_user ? m_user->id : QString();
}

QString AccountAccess::storeId() const {
  if (!m_signedIn) return {};
  return storeOf(m_profile);
}

bool AccountAccess::isAdmin() const {
  const QLatin1String admin("admin");
  // Unlike isOwner, this needs no profile row: the role in the user record's appMetadata is enough
  // while the profile is still empty.
  return role() == admin || (m_user && roleOf(m_user->appMetadata) == admin);
}

bool AccountAccess::isOwner() const {
  if (!m_signedIn || !profileKnown()) return false;
  const QString role = this->role();
  if (role == QLatin1String("admin") || role == QLatin1String("user")) return true;
  if (role == QLatin1String("employee")) return false;
  const QString owner = ownerId();
  // Reached with a blank or unknown role: a blank owner_id, or one equal to the user's own id,
  // makes an owner.
  return owner.isEmpty() || (m_user && owner == m_user->id);
}

bool AccountAccess::isEmployee() const {
  if (!m_signedIn || !profileKnown()) return false;
  const QString role = this->role();
  if (role == QLatin1String("employee")) return true;
  // An owner's or administrator's role decides, whatever owner_id says: an account is never both.
  if (role == QLatin1String("admin") || role == QLatin1String("user")) return false;
  const QString owner = ownerId();
  // The exact opposite of isOwner's last test, so an unknown role makes the account one or the
  // other. An owner_id "A" with the user id "B" makes staff, and so does any owner_id without a
  // user record. Change both tests together.
  return !owner.isEmpty() && (!m_user || owner != m_user->id);
}

bool AccountAccess::hasPermission(const QString& key) const {
  if (isAdmin() || isOwner()) return true;
  if (!isEmployee()) return false;
  const QJsonValue granted = m_profile.value(QStringLiteral("permissions")).toObject().value(key);
  // The text "true" or the number 1 grants nothing.
  return granted.isBool() && granted.toBool();
}

QStringList AccountAccess::grantedPermissions() const {
  QStringList granted;
  for (const QString& key : permissionKeys()) {
    if (hasPermission(key)) granted << key;
  }
  return granted;
}

std::optional<QString> AccountAccess::invoicePrefix() const {
  const QString key = QStringLiteral("invoice_prefix");
  QJsonValue value = m_profile.value(key);
  // A blank text in the profile does not fall through to the permissions; it ends as no prefix. A
  // value " ab " becomes "AB".
  if (value.isUndefined() || value.isNull())
    value = m_profile.value(QStringLiteral("permissions")).toObject().value(key);
  const QString prefix = trimmedText(value).toUpper();
  if (prefix.isEmpty()) return std::nullopt;
  return prefix;
}

std::optional<QString> AccountAccess::userId() const {
  if (!m_user) return std::nullopt;
  return m_user->id;
}

QString AccountAccess::creatorName() const {
  QStringList candidates{trimmedText(m_profile.value(QStringLiteral("full_name")))};
  if (m_user) {
    candidates << trimmedText(m_user->userMetadata.value(QStringLiteral("full_name")))
               << trimmedText(m_user->userMetadata.value(QStringLiteral("name")))
               << m_user->email.section(QLatin1Char('@'), 0, 0).trimmed();
  }
  // The order of the candidates is their rank: the profile's name, the two metadata names, then
  // the part of the email before the @. The fixed text below serves when all are blank or there is
  // no user.
  for (const QString& name : candidates)
    if (!name.isEmpty()) return name;
  return QStringLiteral("المدير");
}

QString AccountAccess::displayAccountIdentifier() const {
  if (!m_user || m_user->email.isEmpty()) return QStringLiteral("لا يوجد حساب");
  if (!isRegisteredWithWhatsApp()) return m_user->email;
  const QString phone = trimmedText(m_profile.value(QStringLiteral("phone")));
  // The part before the @ holds the number's international digits without a plus sign, so one is
  // put in front.
  return phone.isEmpty() ? QLatin1Char('+') + m_user->email.section(QLatin1Char('@'), 0, 0) : phone;
}

bool AccountAccess::isRegisteredWithWhatsApp() const {
  return m_user && m_user->email.endsWith(QLatin1String(kPhoneAccountEmailDomain));
}

bool AccountAccess::isGoogleAccount() const {
  if (!m_user) return false;
  const QString google = QStringLiteral("google");
  // Missing metadata reads as an empty text and an empty array, so it gives false.
  return m_user->appMetadata.value(QStringLiteral("provider")).toString() == google ||
         m_user->appMetadata.value(QStringLiteral("providers")).toArray().contains(google);
}
