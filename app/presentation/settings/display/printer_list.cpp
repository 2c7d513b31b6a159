/*
 * Serves the installed printers as list rows and works out the selection by comparing names when a
 * row is read, so no selected flag is stored.
 */
#include "presentation/settings/display/printer_list.h"

PrinterList::PrinterList(PrinterAccess* printers, QObject* parent) : QAbstractListModel(parent), m_printers(printers) {}

int PrinterList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PrinterList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rows.size()) return {};
  const PrinterAccess::InstalledPrinter& row = m_rows.at(index.row());
  switch (role) {
    case NameRole:
      return row.name;
    case ModelRole:
      return row.model;
    case SelectedRole:
      return row.name == m_storedName;
  }
  return {};
}

QHash<int, QByteArray> PrinterList::roleNames() const {
  return {{NameRole, "name"}, {ModelRole, "printerModel"}, {SelectedRole, "selected"}};
}

void PrinterList::setStoredName(const QString& name) {
  if (m_storedName == name) return;
  m_storedName = name;
  // The old and the new selection can be anywhere, so the whole range is refreshed, for this role
  // alone. An empty list has no valid index to report.
  if (!m_rows.isEmpty()) emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
  emit storedNameChanged();
}

// Without printer access the list becomes empty. loaded() follows the reset because `count` is
// read again on it.
void PrinterList::load() {
  beginResetModel();
  m_rows = m_printers ? m_printers->installedPrinters() : QList<PrinterAccess::InstalledPrinter>();
  endResetModel();
  emit loaded();
}
