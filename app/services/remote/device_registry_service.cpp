/*
 * Reads, adds and removes `user_devices` rows. The read takes the account id from its caller and
 * the upsert takes its row from the model, while the removal asks for the signed-in store itself.
 */
#include "services/remote/device_registry_service.h"

#include <QJsonArray>

#include "core/errors.h"
#include "services/backend/backend_client.h"

using namespace RemoteCall;

DeviceRegistryService::DeviceRegistryService(BackendClient* client, RemoteCall::StoreId storeId, QObject* parent)
    : QObject(parent), m_client(client), m_storeId(std::move(storeId)) {}

QCoro::Task<QList<UserDeviceModel>> DeviceRegistryService::getUserDevices(QString userId) {
  const QJsonArray rows = co_await client(m_client)
                              .from(QStringLiteral("user_devices"))
                              .select()
                              .eq(QStringLiteral("user_id"), userId)
                              .execute();
  co_return modelsOf<UserDeviceModel>(rows);
}

QCoro::Task<void> DeviceRegistryService::registerDevice(UserDeviceModel device) {
  // The conflict columns make a repeated registration update the row of that pair instead of
  // adding a second.
  co_await client(m_client)
      .from(QStringLiteral("user_devices"))
      .upsert(device.toMap(), QStringLiteral("user_id,device_id"))
      .execute();
}

QCoro::Task<void> DeviceRegistryService::unregisterDevice(QString deviceId) {
  const QString store = m_storeId();
  // Checked before any request, so an empty id never becomes a filter value; the caller gets the
  // error as an exception.
  if (store.isEmpty()) throw BackendError(QStringLiteral("User not authenticated"), QStringLiteral("auth"));
  co_await client(m_client)
      .from(QStringLiteral("user_devices"))
      .remove()
      .eq(QStringLiteral("user_id"), store)
      .eq(QStringLiteral("device_id"), deviceId)
      .execute();
}
