/*
 * Answers false to each question without waiting for anything; authenticate() ignores the reason
 * given.
 */
#include "platform/system_device_authentication.h"

QCoro::Task<bool> SystemDeviceAuthentication::canCheckBiometrics() {
  co_return false;
}

QCoro::Task<bool> SystemDeviceAuthentication::isDeviceSupported() {
  co_return false;
}

QCoro::Task<bool> SystemDeviceAuthentication::authenticate(QString) {
  co_return false;
}
