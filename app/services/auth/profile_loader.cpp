/*
 * Turns the signed-in user into the profile the account session holds. load() reads the row or
 * creates it, fills in a missing role and name in memory only, then passes the map through
 * completePhone() and layOwnerStore(), and finally stamps the activity. The order matters, because
 * the owner's values replace the member's own in the map. Those last three steps catch
 * BackendError themselves and let the load go on with what it has.
 */
#include "services/auth/profile_loader.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/date_time.h"
#include "core/utils/phone_helper.h"
#include "services/auth/account_access.h"
#include "services/backend/backend_client.h"

namespace {

// Null, missing and non-string values all read as empty, so callers test only isEmpty().
QString trimmedText(const QJsonValue& value) {
  return value.isString() ? value.toString().trimmed() : QString();
}

// The metadata "full_name", or when absent "name".
QString metadataName(const BackendUser& user) {
  // Only a missing or null "full_name" falls back to "name"; one that is present but blank gives
  // an empty result.
  const QJsonValue fullName = user.userMetadata.value(QStringLiteral("full_name"));
  return trimmedText(fullName.isUndefined() || fullName.isNull() ? user.userMetadata.value(QStringLiteral("name"))
                                                                 : fullName);
}

}  // namespace

ProfileLoader::ProfileLoader(BackendClient& backend) : m_backend(backend) {}

TableQuery ProfileLoader::profiles() {
  return m_backend.from(QStringLiteral("profiles"));
}

QCoro::Task<QJsonObject> ProfileLoader::load(BackendUser user) {
  // The timeout covers this first read only. No row is an empty result and leads to createRow(),
  // whereas a failed request throws and ends the load.
  std::optional<QJsonObject> row =
      co_await profiles().select().eq(QStringLiteral("id"), user.id).timeout(kFetchTimeout).maybeSingle();
  if (!row) row = co_await createRow(user);
  QJsonObject profile = *row;
  // Put into the returned map, not written to the row; the same goes for the name below.
  if (trimmedText(profile.value(QStringLiteral("role"))).isEmpty()) profile.insert(QStringLiteral("role"), "user");
  if (trimmedText(profile.value(QStringLiteral("full_name"))).isEmpty()) {
    const QString name = metadataName(user);
    if (!name.isEmpty()) profile.insert(QStringLiteral("full_name"), name);
  }
  // Must run before layOwnerStore(), which replaces "phone" with the owner's: the other way round,
  // the owner's number could be normalised and stored in the staff member's row.
  profile = co_await completePhone(std::move(profile), user);
  profile = co_await layOwnerStore(std::move(profile));
  co_await stampActivity(user.id);
  co_return profile;
}

QCoro::Task<QJsonObject> ProfileLoader::createRow(BackendUser user) {
  QString email = user.email;
  if (email.isEmpty()) email = user.userMetadata.value(QStringLiteral("email")).toString();
  // A phone account carries its number as the part before the "@": "15550100" followed by that
  // domain gives "+15550100". Other addresses leave the phone empty.
  const QString phone = email.endsWith(QLatin1String(AccountAccess::kPhoneAccountEmailDomain))
                            ? QLatin1Char('+') + email.section(QLatin1Char('@'), 0, 0)
                            : QString();
  const QJsonObject row{{QStringLiteral("id"), user.id},
                        {QStringLiteral("email"), email.isEmpty() ? QJsonValue() : QJsonValue(email)},
                        {QStringLiteral("role"), QStringLiteral("user")},
                        {QStringLiteral("full_name"), metadataName(user)},
                        {QStringLiteral("phone"), phone},
                        {QStringLiteral("shop_name"), QString()},
                        {QStringLiteral("address"), QString()},
                        {QStringLiteral("tax_number"), QString()},
                        {QStringLiteral("cr_number"), QString()},
                        {QStringLiteral("logo_url"), QString()},
                        {QStringLiteral("tax_enabled"), false},
                        {QStringLiteral("cr_enabled"), false}};
  // A row made meanwhile (by another device of the account) is kept as it is and read back.
  co_await profiles().upsert(row, QStringLiteral("id"), OnDuplicate::Ignore).execute();
  // Read back instead of returning `row`, because an existing row wins over the insert and may
  // hold other values. single() expects the row to be there now.
  co_return co_await profiles().select().eq(QStringLiteral("id"), user.id).single();
}

QCoro::Task<QJsonObject> ProfileLoader::completePhone(QJsonObject profile, BackendUser user) {
  const QString current = trimmedText(profile.value(QStringLiteral("phone")));
  // The row's own phone comes first; the sign-up metadata is used only when the row has none.
  const QString candidate = current.isEmpty() ? trimmedText(user.userMetadata.value(QStringLiteral("phone"))) : current;
  const QString normalized = PhoneHelper::normalize(candidate);
  // Nothing is written when no usable number results or the stored one is already normalised,
  // which also spares the devices watching the row a needless change.
  if (normalized.isEmpty() || normalized == current) co_return profile;
  try {
    const QJsonObject change{{QStringLiteral("phone"), normalized}};
    co_await profiles().update(change).eq(QStringLiteral("id"), user.id).execute();
    // Comes after the update, so when storing fails the profile keeps the value the row still has.
    profile.insert(QStringLiteral("phone"), normalized);
  } catch (const BackendError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "Storing the normalised phone failed:" << error.message();
  }
  co_return profile;
}

QCoro::Task<QJsonObject> ProfileLoader::layOwnerStore(QJsonObject profile) {
  const QString ownerId = trimmedText(profile.value(QStringLiteral("owner_id")));
  // An account without an owner, or one that names itself as owner, keeps its own store columns.
  if (ownerId.isEmpty() || ownerId == profile.value(QStringLiteral("id")).toString()) co_return profile;
  try {
    const std::optional<QJsonObject> owner =
        co_await profiles().select(QLatin1String(kOwnerStoreColumns)).eq(QStringLiteral("id"), ownerId).maybeSingle();
    if (!owner) {
      qCInfo(lcAuth).noquote() << "[AuthService]"
                               << "The owner's profile" << ownerId << "is not readable";
      co_return profile;
    }
    // Every column read replaces the member's value, empty and null ones included: a shop without
    // a logo shows none, even if the member's row has one. Only the map changes, not the member's
    // row.
    for (auto it = owner->begin(); it != owner->end(); ++it) profile.insert(it.key(), it.value());
  } catch (const BackendError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "Reading the owner's store failed:" << error.message();
  }
  co_return profile;
}

QCoro::Task<void> ProfileLoader::stampActivity(QString userId) {
  const QDateTime now = Clock::now();
  const auto last = m_lastActivityStamps.constFind(userId);
  // With the one-hour interval, a load 3599 seconds after the last stamp returns here and one at
  // 3600 stamps again. The times are kept in memory, so a new loader stamps at its first load.
  if (last != m_lastActivityStamps.cend() && last->secsTo(now) < std::chrono::seconds(kActivityStampInterval).count())
    co_return;
  // Noted before the request is awaited, so a second load running meanwhile does not stamp too. A
  // failed update therefore also waits for the next interval.
  m_lastActivityStamps.insert(userId, now);
  try {
    const QJsonObject stamp{{QStringLiteral("last_active_at"), DateTime::nowUtc().toIsoString()}};
    co_await profiles().update(stamp).eq(QStringLiteral("id"), userId).execute();
  } catch (const BackendError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "Stamping the last activity failed:" << error.message();
  }
}
