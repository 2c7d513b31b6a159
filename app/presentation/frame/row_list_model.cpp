/*
 * Serves rows to QML either from maps held whole or from a function that writes them on demand.
 * Whether m_row is set decides which, and each setRows clears what the other left. Both replace
 * their rows through change, which chooses between an update in place and a reset.
 */
#include "presentation/frame/row_list_model.h"

RowListModel::RowListModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

void RowListModel::setRows(QList<QVariantMap> rows) {
  if (!m_row && rows == m_rows) return;
  change(int(rows.size()), [&] {
    m_rows = std::move(rows);
    m_row = nullptr;
    m_lazyCount = 0;
  });
}

void RowListModel::setRows(int count, std::function<QVariantMap(int)> row) {
  change(count, [&] {
    m_rows.clear();
    m_row = std::move(row);
    m_lazyCount = count;
  });
}

void RowListModel::change(int count, const std::function<void()>& replace) {
  // The kept row came from the old rows and would otherwise be served again under the same number.
  m_written.reset();
  if (count == rowCount()) {
    replace();
    if (count > 0) emit dataChanged(index(0), index(count - 1));
    return;
  }
  beginResetModel();
  replace();
  endResetModel();
  emit countChanged();
}

int RowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : (m_row ? m_lazyCount : int(m_rows.size()));
}

// The reference to a row written on demand holds only until another row is asked for.
const QVariantMap& RowListModel::rowAt(int row) const {
  if (!m_row) return m_rows[row];
  if (!m_written || m_written->first != row) m_written.emplace(row, m_row(row));
  return m_written->second;
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
  // Undoes the numbering of roleNames: Qt::UserRole + 1 gives key 0, the first role, while
  // built-in roles such as Qt::DisplayRole give a negative key and no value.
  const int key = role - Qt::UserRole - 1;
  if (!index.isValid() || index.row() >= rowCount() || key < 0 || key >= m_roles.size()) return {};
  return rowAt(index.row()).value(QString::fromLatin1(m_roles[key]));
}

QHash<int, QByteArray> RowListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_roles[i]);
  return names;
}
