#include "services/auth/auth_service.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

// Any JSON value read as trimmed text; a missing or null value gives the empty text.
QString trimmedText(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  return value.isString() ? value.toString().trimmed() : value.toVariant().toString().trimmed();
}

}  // namespace

AuthService::AuthService(QObject* parent) : QObject(parent) {}

void AuthService::setCurrentUser(std::optional<AuthUser> user) {
  m_currentUser = std::move(user);
  emit currentUserChanged();
}

void AuthService::setProfile(QJsonObject profile) {
  m_profile = std::move(profile);
  emit profileChanged();
}

std::optional<QString> AuthService::currentUserId() const {
  if (!m_currentUser) return std::nullopt;
  return m_currentUser->id;
}

QString AuthService::activeUserId() const {
  if (!m_currentUser) return {};
  const QString owner = trimmedText(m_profile.value(QStringLiteral("owner_id")));
  return owner.isEmpty() ? m_currentUser->id : owner;
}

QString AuthService::currentUserName() const {
  QStringList candidates{trimmedText(m_profile.value(QStringLiteral("full_name")))};
  if (m_currentUser) {
    candidates << trimmedText(m_currentUser->userMetadata.value(QStringLiteral("full_name")))
               << trimmedText(m_currentUser->userMetadata.value(QStringLiteral("name")))
               << m_currentUser->email.section(QLatin1Char('@'), 0, 0).trimmed();
  }
  for (const QString& name : candidates)
    if (!name.isEmpty()) return name;
  return QStringLiteral("المدير");
}

std::optional<QString> AuthService::currentInvoicePrefix() const {
  const QString key = QStringLiteral("invoice_prefix");
  QJsonValue value = m_profile.value(key);
  if (value.isUndefined() || value.isNull())
    value = m_profile.value(QStringLiteral("permissions")).toObject().value(key);
  const QString prefix = trimmedText(value).toUpper();
  if (prefix.isEmpty()) return std::nullopt;
  return prefix;
}

void AuthService::stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) const {
  if (createdBy) return;
  createdBy = currentUserId();
  createdByName = currentUserName();
}
