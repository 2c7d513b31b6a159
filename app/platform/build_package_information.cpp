/*
 * Answers from string literals fixed at compile time, so nothing is looked up at run time.
 */
#include "platform/build_package_information.h"

QString BuildPackageInformation::version() const {
  return QStringLiteral(ZELMORA_VERSION);
}

QString BuildPackageInformation::buildNumber() const {
  return QStringLiteral(ZELMORA_BUILD_NUMBER);
}

QString buildVersion() {
  // Adjacent literals join at compile time: "1.2.0" and "7" would give "1.2.0+7".
  return QStringLiteral(ZELMORA_VERSION "+" ZELMORA_BUILD_NUMBER);
}
