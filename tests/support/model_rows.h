#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QVariantMap>

// The rows of a list model, each a map by the model's role names; none without a model.
inline QList<QVariantMap> rowsOf(const QAbstractItemModel* model) {
  QList<QVariantMap> rows;
  if (!model) return rows;
  const QHash<int, QByteArray> roles = model->roleNames();
  for (int row = 0; row < model->rowCount(); ++row) {
    QVariantMap values;
    for (auto role = roles.cbegin(); role != roles.cend(); ++role)
      values.insert(QString::fromLatin1(role.value()), model->index(row, 0).data(role.key()));
    rows << values;
  }
  return rows;
}
