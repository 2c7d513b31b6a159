#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/accounts/user_device_model.h"

class AuthService;
class DeviceRegistryService;
class DeviceInformation;
class KeyValueStore;

// This installation's identity and its row in the store's device registry (backend table `user_devices`), whose
// invoice prefix numbers this device's sales when the staff member has none of their own.
//
// - The identity is a random UUID made once per installation and kept under "unique_device_id".
// - When a store becomes known (sign-in, start-up with a kept session) the device registers itself under the
//   store's owner (a staff member's device too) and reads its prefix from its row; a platform administrator
//   registers nothing. Registration never fails its caller: without a connection it does nothing.
// - The prefix is also kept on the device with its store, so a restart without a connection numbers sales as
//   before; signing in to another store drops it until that store's row is read.
// - Signing out leaves the registry row, so the device keeps its prefix; rows are removed only from device
//   management.
class APP_EXPORT DeviceService : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString deviceId READ deviceId NOTIFY identityChanged)
  Q_PROPERTY(QString deviceName READ deviceName NOTIFY identityChanged)
  Q_PROPERTY(QString devicePrefix READ devicePrefixText NOTIFY devicePrefixChanged)

 public:
  static inline const QString kUnknownDeviceName = QStringLiteral("Unknown Device");

  DeviceService(DeviceInformation& information, KeyValueStore& store, AuthService& auth,
                DeviceRegistryService& registry, QObject* parent = nullptr);

  // Reads the device's name and identity (making and keeping the identity at the first start).
  DeviceService* init();

  const QString& deviceId() const { return m_deviceId; }
  const QString& deviceName() const { return m_deviceName; }
  // This device's invoice prefix as the registry holds it (not trimmed); none until a row gives one.
  const std::optional<QString>& devicePrefix() const { return m_devicePrefix; }
  QString devicePrefixText() const { return m_devicePrefix.value_or(QString()); }
  // The prefix of this device in the signed-in store's registry, as read from its row or just given to it by device
  // management on this device.
  void setDevicePrefix(std::optional<QString> prefix);

  // Registers this device for the signed-in store and reads its prefix; always true, never throws.
  QCoro::Task<bool> checkAndRegisterDevice();
  // Reads this device's prefix again after the registry changed; never throws.
  QCoro::Task<void> onUserDevicesChanged();

 signals:
  void identityChanged();
  void devicePrefixChanged();
  // A registration has ended, whatever its outcome (also when there was nothing to register).
  void registrationFinished();

 private:
  // The signed-in store whose registry this device belongs in; none when nobody (or an administrator) is signed in.
  std::optional<QString> registryStore() const;
  // Reads the store's rows and takes this device's prefix from its row; this device's row, none when it has none.
  QCoro::Task<std::optional<UserDeviceModel>> readOwnRow(QString store);
  void followStore();

  DeviceInformation& m_information;
  KeyValueStore& m_store;
  AuthService& m_auth;
  DeviceRegistryService& m_registry;
  QString m_deviceId;
  QString m_deviceName;
  std::optional<QString> m_devicePrefix;
  QString m_signedInStore;
};
