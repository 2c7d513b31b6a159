#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/utils/date_time.h"

// A product or expense category (document "categories"). One pulled from the backend may carry the text form of
// an integer id.
struct CategoryModel {
  std::optional<QString> id;
  QString name;
  QString type = QStringLiteral("product");  // "product" or "expense"
  std::optional<DateTime> updatedAt;
  bool isDeleted = false;

  static CategoryModel fromMap(const QJsonObject& map);
  QJsonObject toMap() const;
};
