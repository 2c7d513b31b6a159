#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "platform/printer_access.h"

// The printers the receipt printer dialog offers, in the order the system lists them, read once when the dialog
// opens. A row is selected when its name equals the stored name exactly, so a stored printer that is no longer
// installed leaves every row unselected (and the automatic option too).
class APP_EXPORT PrinterList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString storedName READ storedName WRITE setStoredName NOTIFY storedNameChanged)
  Q_PROPERTY(int count READ rowCount NOTIFY loaded)
  Q_PROPERTY(bool automaticSelected READ automaticSelected NOTIFY storedNameChanged)

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,  // QString
    ModelRole,                    // QString: the make and model, may be empty
    SelectedRole,                 // bool
  };

  // With the registered printer access.
  explicit PrinterList(QObject* parent = nullptr);
  PrinterList(PrinterAccess* printers, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString storedName() const { return m_storedName; }
  void setStoredName(const QString& name);
  bool automaticSelected() const { return m_storedName.isEmpty(); }

  Q_INVOKABLE void load();

 signals:
  void storedNameChanged();
  void loaded();

 private:
  QPointer<PrinterAccess> m_printers;
  QList<PrinterAccess::InstalledPrinter> m_rows;
  QString m_storedName;
};
