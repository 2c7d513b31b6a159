#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

#include "app_export.h"

// The rows of a list as their cards show them (the vault, the expenses, a sheet's lines, an account's ledger, the
// inventory area's smaller lists, ...): each row a map whose keys are the roles named at construction, the values
// already written for the card. A list of as many rows as before is changed in place, so its delegates and scroll
// stay; otherwise it is replaced whole.
class APP_EXPORT RowListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  explicit RowListModel(QList<QByteArray> roles, QObject* parent = nullptr);

  void setRows(QList<QVariantMap> rows);
  const QList<QVariantMap>& rows() const { return m_rows; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  QList<QByteArray> m_roles;
  QList<QVariantMap> m_rows;
};
