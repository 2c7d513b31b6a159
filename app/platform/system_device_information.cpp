/*
 * Supplies the host name with white space trimmed from both ends.
 */
#include "platform/system_device_information.h"

#include <QSysInfo>

QString SystemDeviceInformation::computerName() const {
  return QSysInfo::machineHostName().trimmed();
}
