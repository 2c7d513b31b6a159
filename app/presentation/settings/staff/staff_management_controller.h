#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/accounts/profile_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/screen_controller.h"

class AuthService;
class BackendClient;
class KeyValueStore;
class Navigator;

// What the staff controller works with. Without the backend client every read and write fails as without a
// connection; without the key-value store nothing is cached.
struct StaffServices {
  AuthService& auth;
  BackendClient* backend = nullptr;
  KeyValueStore* cache = nullptr;
  Navigator* navigator = nullptr;
};

// The signed-in owner's own profile and the staff accounts of the store, shown at once from the device's cache and
// then read from the backend, and the account operations of the staff screen: add, change and delete a staff
// account, and the owner's own name and invoice prefix. Staff logins are backend accounts, so every operation needs a
// connection; nothing is queued. The cache is kept per account and dropped when the account signs out, so the next
// account of the device never sees the last one's staff.
class APP_EXPORT StaffManagementController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)

 public:
  // The cache keys, each followed by the account id.
  static inline const QString kStaffCacheKey = QStringLiteral("cached_staff_list_");
  static inline const QString kOwnerCacheKey = QStringLiteral("cached_owner_profile_");

  explicit StaffManagementController(StaffServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_settings.cpp), as the screen controllers are registered.
  explicit StaffManagementController(QObject* parent);

  const QList<ProfileModel>& staffList() const { return m_staff; }
  const std::optional<ProfileModel>& ownerProfile() const { return m_owner; }
  bool isLoading() const { return isBusyWith(Work::Reading); }

  // The cached lists first (when nothing is shown yet), then the backend's rows; never fails. The owner's own row is
  // never listed among the staff.
  QCoro::Task<> fetchStaff();
  // Each gives whether it succeeded and shows what came of it. The prefix is trimmed and upper-cased here; an empty
  // one is no prefix. `permissions`: permission key -> bool.
  QCoro::Task<bool> addStaff(QString email, QString fullName, QString invoicePrefix, QString password,
                             QJsonObject permissions);
  // No `newPassword` keeps the current password.
  QCoro::Task<bool> updateStaff(QString fullName, QString invoicePrefix, std::optional<QString> newPassword,
                                QJsonObject permissions, QString staffId);
  // The member leaves the list without a reload.
  QCoro::Task<> deleteStaff(QString staffId);
  QCoro::Task<bool> updateOwnerData(QString fullName, QString invoicePrefix);

  // The prefix as stored: trimmed and upper-cased.
  static QString normalPrefix(const QString& prefix);

 signals:
  void staffChanged();
  void ownerChanged();

 private:
  QCoro::Task<> load(QString userId);
  void showCached(const QString& userId);
  void forgetCaches();
  void setStaff(QList<ProfileModel> staff);
  void setOwner(std::optional<ProfileModel> owner);
  QCoro::Task<bool> finishWrite(std::optional<QString> refusal, QString logText, QString success);

  AuthService& m_auth;
  QPointer<BackendClient> m_backend;
  QPointer<KeyValueStore> m_cache;
  QList<ProfileModel> m_staff;
  std::optional<ProfileModel> m_owner;
};
