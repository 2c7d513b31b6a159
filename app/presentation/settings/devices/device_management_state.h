#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "data/models/accounts/user_device_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/frame/view_state.h"

class AuthService;
class DeviceRegistryService;
class DeviceService;
class KeyValueStore;
class LocalDbService;
class ZelmoraApp;

// The registered devices screen: the store's devices from the account's cached list at once, then from the
// backend's registry (the cache rewritten); a failed fetch keeps what shows and explains an empty list. This device
// is unlinked only through the logout confirmation, which counts the unsent operations; another device is unlinked
// after its own dialog, which tells that the device keeps its unsent operations and sends them once it signs in
// again, and only by the store's owner or an administrator.
class APP_EXPORT DeviceManagementState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  // One row per device: deviceId, name, icon ("desktop", "laptop", "tablet", "phone"), isCurrent, lastActivity,
  // shortId ("المعرّف: " and the id's last 8 characters).
  Q_PROPERTY(QAbstractListModel* devices READ devices CONSTANT)
  Q_PROPERTY(bool canUnlinkOthers READ canUnlinkOthers CONSTANT)

 public:
  static inline const QString kUnlinkDialog = QStringLiteral("DeviceUnlinkDialog");

  // With the registered services.
  explicit DeviceManagementState(QObject* parent = nullptr);
  struct Services {
    AuthService* auth = nullptr;
    DeviceService* device = nullptr;
    DeviceRegistryService* registry = nullptr;
    KeyValueStore* preferences = nullptr;
    LocalDbService* localDb = nullptr;
    ZelmoraApp* app = nullptr;  // the restart after this device is unlinked; a plain logout without it
  };
  DeviceManagementState(Services services, Navigator* navigator, QObject* parent = nullptr);

  // The icon a device's name calls for; case does not matter, a missing name is a phone.
  static QString iconFor(const QString& deviceName);
  // "المعرّف: " and the last 8 characters of the id (the whole of a shorter one).
  static QString shortId(const QString& deviceId);

  QAbstractListModel* devices() { return &m_rows; }
  const QList<UserDeviceModel>& deviceList() const { return m_devices; }
  bool canUnlinkOthers() const;

  Q_INVOKABLE void reload();
  Q_INVOKABLE void unlink(int row);

  QCoro::Task<void> load();
  QCoro::Task<void> removeDevice(UserDeviceModel device);

 private:
  QCoro::Task<void> unlinkThisDevice(UserDeviceModel device);
  void show(const QList<UserDeviceModel>& devices);
  QString accountId() const;

  Services m_services;
  QList<UserDeviceModel> m_devices;
  RowListModel m_rows;
};
