#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"

// A release of the application published by the backend (table "app_releases").
struct APP_EXPORT AppReleaseModel {
  QString version;
  QString title = QStringLiteral("تحديث جديد متوفر للتطبيق");
  QString releaseNotes;
  QString downloadUrl;
  bool isMandatory = false;
  std::optional<QString> minSupportedVersion;
  bool isActive = true;  // only an explicit false withdraws a release

  static AppReleaseModel fromMap(const QJsonObject& map);
};
