#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "app_export.h"

// The rows of a list as their cards show them (the vault, the expenses, a sheet's lines, an account's ledger, the
// inventory area's smaller lists, ...): each row a map whose keys are the roles named at construction, the values
// already written for the card. A list of as many rows as before is changed in place, so its delegates and scroll
// stay; otherwise it is replaced whole. A long list (a whole catalogue) is given as its count and the way to write a
// row instead: a row is then written only when a delegate shows it.
class APP_EXPORT RowListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  explicit RowListModel(QList<QByteArray> roles, QObject* parent = nullptr);

  void setRows(QList<QVariantMap> rows);
  // `count` rows, row i written by `row(i)` when asked for; every row is taken to have changed.
  void setRows(int count, std::function<QVariantMap(int)> row);
  // The rows given whole (none given as a count).
  const QList<QVariantMap>& rows() const { return m_rows; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void countChanged();

 private:
  // Replaces the rows through `replace`, in place when their count stays.
  void change(int count, const std::function<void()>& replace);
  const QVariantMap& rowAt(int row) const;

  QList<QByteArray> m_roles;
  QList<QVariantMap> m_rows;
  int m_lazyCount = 0;
  std::function<QVariantMap(int)> m_row;
  // The row last written: a delegate asks for each of its roles in turn.
  mutable std::optional<std::pair<int, QVariantMap>> m_written;
};
