#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

#include "app_export.h"
#include "presentation/frame/screen_controller.h"
#include "services/rules/product_import.h"

class FileChooser;
class FileSharing;
class InventoryController;
class LocalRepository;

// The inventory's workbooks: the export of every live product, in name order, to a workbook that records the export's
// time, handed to the sharing; and the import of a workbook the user chooses, read off the window's thread and
// written in one repository transaction, after which the inventory's reload ends and the summary is shown. A part of
// the inventory: the inventory checks the right, relays its messages and counts its work in its own loading state.
class APP_EXPORT ProductWorkbooks : public ScreenController {
  Q_OBJECT

 public:
  struct Services {
    LocalRepository& repository;
    // Hands an exported workbook to the user; without it an export writes the file and stops.
    FileSharing* sharing = nullptr;
    // Where exported workbooks are written: the platform's temporary folder unless given.
    QString temporaryFolder;
    // The file-open dialog an import starts with.
    FileChooser* files = nullptr;
    // Asks the user a yes-or-no question before an import goes on: the navigator's confirmation dialog unless given,
    // no without a navigator.
    std::function<QCoro::Task<bool>(QString)> confirm;
    // Checks the right of the inventory's writes; a refusal is shown by the inventory.
    std::function<bool()> mayWrite;
    Navigator* navigator = nullptr;
  };

  ProductWorkbooks(InventoryController& inventory, Services services, QObject* parent = nullptr);

  bool isImporting() const { return m_isImporting; }
  // Gives the file written (empty when it failed, which is reported).
  QCoro::Task<QString> exportToExcel();
  // Lets the user choose a workbook and imports it (importFile); a cancelled choice does nothing.
  QCoro::Task<> importFromExcel();
  // Adds and updates products from the workbook at `path`. A stored product's stock cell is not applied when its
  // stock moved after the workbook's export; a workbook without its export time asks once whether stock cells apply
  // to stored products. A second import is refused while one runs. Gives whether the rows were written.
  QCoro::Task<bool> importFile(QString path);

 signals:
  void importingChanged();
  // An import ended with its summary.
  void importFinished(const QString& title, const QString& message);

 private:
  QCoro::Task<> importWorkbook(QString path);
  bool touchesStoredStock(const ProductImport& import) const;
  void setImporting(bool importing);

  InventoryController& m_inventory;
  LocalRepository& m_repository;
  QPointer<FileSharing> m_sharing;
  QString m_temporaryFolder;
  QPointer<FileChooser> m_files;
  std::function<QCoro::Task<bool>(QString)> m_confirm;
  std::function<bool()> m_mayWrite;
  bool m_isImporting = false;
};
