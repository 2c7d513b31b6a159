/*
 * Keeps the owner's profile and the employee list for the staff screen, and performs the
 * additions, edits and deletions. A fetch first shows what the cache holds for the signed-in user,
 * then replaces it with the backend's answer and caches that. Writes go through the auth service,
 * which answers with an optional refusal text, empty meaning success. Adding, updating and the
 * owner's edit then end in finishWrite(), which reloads before reporting success, while a deletion
 * edits the list in place. Signing out wipes both the lists in memory and the cached copies.
 */
#include "presentation/settings/staff/staff_management_controller.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/errors.h"
#include "core/logging.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"

namespace {
const QString kPrefixKey = QStringLiteral("invoice_prefix");
const QString kSuccess = QStringLiteral("تم بنجاح");
const QString kError = QStringLiteral("خطأ");

// Works on its own copy of the permissions. An empty prefix removes the key instead of storing an
// empty string, so "no prefix" has a single form.
QJsonObject withPrefix(QJsonObject permissions, const QString& prefix) {
  if (prefix.isEmpty())
    permissions.remove(kPrefixKey);
  else
    permissions.insert(kPrefixKey, prefix);
  return permissions;
}

// Cuts the technical marker out of a refusal before the user sees it; the log keeps the full text.
QString withoutExceptionWords(QString text) {
  return text.remove(QStringLiteral("Exception: "));
}

}  // namespace

StaffManagementController::StaffManagementController(StaffServices services, QObject* parent)
    : ScreenController(nullptr, services.navigator, parent),
      m_auth(services.auth),
      m_backend(services.backend),
      m_cache(services.cache) {
  // The signal fires for signing in as well, so the state is tested and only a sign-out clears
  // anything.
  connect(&m_auth, &AuthService::isLoggedInChanged, this, [this] {
    if (!m_auth.isLoggedIn()) forgetCaches();
  });
}

// Used before each write so the same prefix is stored in one spelling: " ab " becomes "AB".
QString StaffManagementController::normalPrefix(const QString& prefix) {
  return prefix.trimmed().toUpper();
}

void StaffManagementController::setStaff(QList<ProfileModel> staff) {
  m_staff = std::move(staff);
  emit staffChanged();
}

void StaffManagementController::setOwner(std::optional<ProfileModel> owner) {
  m_owner = std::move(owner);
  emit ownerChanged();
}

// A signed-out device shows no one's staff, and the next account starts from its own cache.
void StaffManagementController::forgetCaches() {
  if (m_cache) {
    // Matches by the start of the key, so lists cached for other accounts on this device go too,
    // not just the current one's.
    for (const QString& key : m_cache->keys())
      if (key.startsWith(kStaffCacheKey) || key.startsWith(kOwnerCacheKey)) m_cache->remove(key);
  }
  setStaff({});
  setOwner(std::nullopt);
}

// Fills only what is still empty, so an older cached copy never replaces rows already fetched in
// this session.
void StaffManagementController::showCached(const QString& userId) {
  if (!m_cache) return;
  // A missing or unreadable entry parses to a null document and so to an empty array, which the
  // next test treats as nothing cached.
  const QJsonArray staff = QJsonDocument::fromJson(m_cache->value(kStaffCacheKey + userId).toString().toUtf8()).array();
  if (!staff.isEmpty() && m_staff.isEmpty()) {
    QList<ProfileModel> cached;
    for (const QJsonValue& row : staff) cached.append(ProfileModel::fromMap(row.toObject()));
    setStaff(cached);
  }
  const QJsonDocument owner = QJsonDocument::fromJson(m_cache->value(kOwnerCacheKey + userId).toString().toUtf8());
  // isObject() is false for a missing entry, which keeps an empty profile from being shown as the
  // owner.
  if (owner.isObject() && !m_owner) setOwner(ProfileModel::fromMap(owner.object()));
}

QCoro::Task<> StaffManagementController::fetchStaff() {
  // Signed out, the id is empty and both the cache and the backend are skipped; an empty id would
  // otherwise be used as a cache key and a filter.
  const QString userId = m_auth.currentUserId().value_or(QString());
  if (!userId.isEmpty()) showCached(userId);
  // Read after the cache was shown: with cached rows on screen the refresh runs quietly, and only
  // an empty list shows as busy.
  setBusy(Work::Reading, m_staff.isEmpty());
  if (!userId.isEmpty()) {
    QCoro::Task<> loading = load(userId);
    co_await std::move(loading);
  }
  setBusy(Work::Reading, false);
}

// Reads the owner first, then the staff, and publishes each as it arrives, so a failure in the
// second read still leaves the fresh owner shown and cached.
QCoro::Task<> StaffManagementController::load(QString userId) {
  const AliveGuard self = alive();
  try {
    if (!m_backend) throw BackendError(QStringLiteral("لا يوجد اتصال بالخادم"));
    const std::optional<QJsonObject> owner =
        co_await m_backend->from(QStringLiteral("profiles")).select().eq(QStringLiteral("id"), userId).maybeSingle();
    if (!self) co_return;
    // No matching row is not an error: the owner already shown and its cached copy stay as they
    // are.
    if (owner) {
      setOwner(ProfileModel::fromMap(*owner));
      if (m_cache)
        m_cache->setValue(kOwnerCacheKey + userId,
                          QString::fromUtf8(QJsonDocument(*owner).toJson(QJsonDocument::Compact)));
    }
    // Tested again because the first read suspended in between, and the client may have gone
    // meanwhile.
    if (!m_backend) throw BackendError(QStringLiteral("لا يوجد اتصال بالخادم"));
    const QJsonArray rows = co_await m_backend->from(QStringLiteral("profiles"))
                                .select()
                                .eq(QStringLiteral("owner_id"), userId)
                                .eq(QStringLiteral("role"), QStringLiteral("employee"))
                                .filter(RestFilter::neq(QStringLiteral("id"), userId))
                                .execute();
    if (!self) co_return;
    QList<ProfileModel> staff;
    for (const QJsonValue& row : rows) {
      const ProfileModel member = ProfileModel::fromMap(row.toObject());
      // The owner's own row never counts as staff, whatever the server answers.
      if (member.id != userId) staff.append(member);
    }
    setStaff(staff);
    // The rows are cached as the server sent them, so showCached() can read them back through the
    // same fromMap().
    if (m_cache)
      m_cache->setValue(kStaffCacheKey + userId, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
  } catch (const AppError& error) {
    if (!self) co_return;
    qCWarning(lcUi).noquote() << "[StaffManagementController]"
                              << "Error fetching staff:" << error.message();
    // With rows on screen, a failed refresh is only logged and the older list stays; the user is
    // told only when there is nothing to show.
    if (m_staff.isEmpty())
      show(QStringLiteral("تنبيه"), QStringLiteral("تعذر جلب بيانات الموظفين من الخادم، يرجى التحقق من اتصال الإنترنت"),
           Tone::Warning);
  }
}

// The common end of a write. `refusal` decides the path: a text is logged behind `logText` and
// shown, while an empty optional reloads the list and shows `success`.
QCoro::Task<bool> StaffManagementController::finishWrite(std::optional<QString> refusal, QString logText,
                                                         QString success) {
  const AliveGuard self = alive();
  if (refusal) {
    qCWarning(lcUi).noquote() << "[StaffManagementController]" << logText << *refusal;
    show(kError, withoutExceptionWords(*refusal), Tone::Error);
    // The callers raised the busy flag before their write, and this path has no reload to lower
    // it.
    setBusy(Work::Reading, false);
    co_return false;
  }
  // Reloaded before the message, so the list already holds the change when success is announced. A
  // backend error during the reload is handled in load() and doesn't turn the finished write into
  // a failure.
  QCoro::Task<> reloading = fetchStaff();
  co_await std::move(reloading);
  // Still true, because the write itself succeeded even though the screen is gone.
  if (!self) co_return true;
  show(kSuccess, success, Tone::Success);
  setBusy(Work::Reading, false);
  co_return true;
}

// The email and name are trimmed and the prefix normalised, but the password is passed exactly as
// typed, since blanks may belong to it.
QCoro::Task<bool> StaffManagementController::addStaff(QString email, QString fullName, QString invoicePrefix,
                                                      QString password, QJsonObject permissions) {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  QCoro::Task<std::optional<QString>> creating =
      m_auth.createEmployee(email.trimmed(), fullName.trimmed(), normalPrefix(invoicePrefix), password, permissions);
  const std::optional<QString> refusal = co_await std::move(creating);
  // With the controller gone nothing can be shown, but the caller still learns whether the account
  // was created.
  if (!self) co_return !refusal;
  QCoro::Task<bool> finishing =
      finishWrite(refusal, QStringLiteral("Error adding staff:"), QStringLiteral("تم إضافة الموظف بنجاح"));
  co_return co_await std::move(finishing);
}

QCoro::Task<bool> StaffManagementController::updateStaff(QString fullName, QString invoicePrefix,
                                                         std::optional<QString> newPassword, QJsonObject permissions,
                                                         QString staffId) {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  // The optional password is handed on as it came, so the auth service can tell "none given" from
  // an empty one.
  QCoro::Task<std::optional<QString>> updating =
      m_auth.updateEmployee(fullName.trimmed(), normalPrefix(invoicePrefix), newPassword, permissions, staffId);
  const std::optional<QString> refusal = co_await std::move(updating);
  if (!self) co_return !refusal;
  QCoro::Task<bool> finishing =
      finishWrite(refusal, QStringLiteral("Error updating staff:"), QStringLiteral("تم تحديث بيانات الموظف بنجاح"));
  co_return co_await std::move(finishing);
}

QCoro::Task<> StaffManagementController::deleteStaff(QString staffId) {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  QCoro::Task<std::optional<QString>> deleting = m_auth.deleteEmployee(staffId);
  const std::optional<QString> refusal = co_await std::move(deleting);
  if (!self) co_return;
  if (refusal) {
    qCWarning(lcUi).noquote() << "[StaffManagementController]"
                              << "Error deleting staff:" << *refusal;
    show(kError, *refusal, Tone::Error);
  } else {
    // Edits a copy and hands it to setStaff(), because changing m_staff directly would leave the
    // screen without its change signal. No reload is needed for one removed row.
    QList<ProfileModel> staff = m_staff;
    staff.removeIf([&staffId](const ProfileModel& member) { return member.id == staffId; });
    setStaff(staff);
    show(QStringLiteral("تم"), QStringLiteral("تم حذف الموظف بنجاح"), Tone::Success);
  }
  setBusy(Work::Reading, false);
}

QCoro::Task<bool> StaffManagementController::updateOwnerData(QString fullName, QString invoicePrefix) {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  // Without a signed-in user there is no profile to change, so the busy flag is lowered again and
  // no message is shown.
  if (!m_auth.currentUserId()) {
    setBusy(Work::Reading, false);
    co_return false;
  }
  const QString prefix = normalPrefix(invoicePrefix);
  // Starts from the permissions the owner already has, so that saving a prefix keeps the other
  // entries.
  const QJsonObject permissions = withPrefix(m_owner ? m_owner->permissions : QJsonObject(), prefix);
  // The prefix is written in two places: "inv" puts "INV" in both the permissions and the column,
  // while a blank one drops the permissions key and sends null to clear the column.
  const QJsonObject changes{{QStringLiteral("full_name"), fullName.trimmed()},
                            {QStringLiteral("permissions"), permissions},
                            {kPrefixKey, prefix.isEmpty() ? QJsonValue() : QJsonValue(prefix)}};
  QCoro::Task<std::optional<QString>> saving = m_auth.updateProfile(changes);
  std::optional<QString> refusal = co_await std::move(saving);
  if (!self) co_return false;
  // The refusal's cause isn't examined: any refusal leads to one more try without the column. If
  // the cause was something else, that try is normally refused too and reported below.
  if (refusal) {
    // A backend without the prefix column still takes the prefix inside the permissions, where the profile reader
    // finds it.
    QJsonObject withoutColumn = changes;
    withoutColumn.remove(kPrefixKey);
    QCoro::Task<std::optional<QString>> again = m_auth.updateProfile(withoutColumn);
    // Overwrites the first refusal, so only the second answer decides the result and reaches the
    // log.
    refusal = co_await std::move(again);
    if (!self) co_return false;
  }
  if (refusal) {
    qCWarning(lcUi).noquote() << "[StaffManagementController]"
                              << "Error updating owner:" << *refusal;
    show(kError, QStringLiteral("فشل في تحديث بيانات المالك"), Tone::Error);
    setBusy(Work::Reading, false);
    co_return false;
  }
  // The log text can stay empty because finishWrite() uses it only with a refusal, and refusals
  // were dealt with above.
  QCoro::Task<bool> finishing = finishWrite(std::nullopt, QString(), QStringLiteral("تم تحديث بيانات المالك بنجاح"));
  co_return co_await std::move(finishing);
}
