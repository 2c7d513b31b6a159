#include "presentation/frame/row_list_model.h"

RowListModel::RowListModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

void RowListModel::setRows(QList<QVariantMap> rows) {
  if (rows == m_rows) return;
  if (rows.size() == m_rows.size()) {
    m_rows = std::move(rows);
    emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    return;
  }
  beginResetModel();
  m_rows = std::move(rows);
  endResetModel();
  emit countChanged();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
  const int key = role - Qt::UserRole - 1;
  if (!index.isValid() || index.row() >= m_rows.size() || key < 0 || key >= m_roles.size()) return {};
  return m_rows[index.row()].value(QString::fromLatin1(m_roles[key]));
}

QHash<int, QByteArray> RowListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_roles[i]);
  return names;
}
