/*
 * Moves the product catalogue between the inventory and Excel files. An export sorts a copy of the
 * inventory's products, writes it through ProductSpreadsheet and offers the file to the sharing.
 * An import goes from the chosen file to a parse on a worker, then a question about stock if one
 * is needed, then the repository's write, the inventory's reload and the summary. The importing
 * flag and the busy state bracket that path, and because the controller can be destroyed at any
 * wait, its members are used again only after the alive guard is checked.
 */
#include "presentation/inventory/workbooks/product_workbooks.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>

#include "core/logging.h"
#include "core/worker_task.h"
#include "platform/file_chooser.h"
#include "platform/file_sharing.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/workbooks/product_spreadsheet.h"
#include "services/repository/local_repository.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kImportFailed = QStringLiteral("فشل استيراد الملف: يرجى التأكد من أن الملف بصيغة Excel صحيحة.");

// The confirmation dialog over the screen; closed any other way than by its confirming button, it answers no.
QCoro::Task<bool> askOnScreen(QPointer<Navigator> navigator, QString message) {
  // The navigator is held weakly, so a question asked after it is gone counts as a refusal instead
  // of a crash.
  if (!navigator) co_return false;
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), QStringLiteral("كميات المنتجات الموجودة"));
  properties.insert(QStringLiteral("message"), message);
  properties.insert(QStringLiteral("confirmText"), QStringLiteral("تطبيق الكميات"));
  properties.insert(QStringLiteral("cancelText"), QStringLiteral("الإبقاء على الكميات الحالية"));
  QCoro::Task<QVariant> asked = navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // A dialog dismissed without an answer gives an invalid QVariant, and toBool() turns that into
  // false.
  co_return answer.toBool();
}

}  // namespace

// The default confirmation captures the navigator in a QPointer, so it may be destroyed before
// this object. No default exists for `mayWrite`: the caller has to give one, since calling an
// empty std::function throws std::bad_function_call.
ProductWorkbooks::ProductWorkbooks(InventoryController& inventory, Services services, QObject* parent)
    : ScreenController(nullptr, services.navigator, parent),
      m_inventory(inventory),
      m_repository(services.repository),
      m_sharing(services.sharing),
      m_temporaryFolder(services.temporaryFolder.isEmpty() ? QDir::tempPath() : std::move(services.temporaryFolder)),
      m_files(services.files),
      m_confirm(services.confirm ? std::move(services.confirm)
                                 : [navigator = QPointer<Navigator>(services.navigator)](
                                       QString message) { return askOnScreen(navigator, std::move(message)); }),
      m_mayWrite(std::move(services.mayWrite)) {}

QCoro::Task<QString> ProductWorkbooks::exportToExcel() {
  const AliveGuard self = alive();
  setBusy(Work::Reading, true);
  QList<ProductModel> products = m_inventory.products();
  // Sorts the local copy, so the inventory's own order stays as it is. QString's operator<
  // compares by character code, not by locale, and products of the same name keep their relative
  // order.
  std::stable_sort(products.begin(), products.end(),
                   [](const ProductModel& a, const ProductModel& b) { return a.name < b.name; });
  QString written;
  try {
    written = ProductSpreadsheet::writeExport(products, m_temporaryFolder, QDateTime::currentDateTimeUtc());
    if (m_sharing) {
      QStringList files{written};
      co_await m_sharing->shareFiles(files, QStringLiteral("تصدير بيانات المخزون"));
    }
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[InventoryController] Error exporting excel:" << error.what();
    // The sharing may have outlasted this object, hence the guard before the message and before
    // the busy state is cleared.
    if (self) show(kError, QStringLiteral("فشل تصدير الملف: ") + QString::fromUtf8(error.what()), Tone::Error);
  }
  if (self) setBusy(Work::Reading, false);
  co_return written;
}

QCoro::Task<> ProductWorkbooks::importFromExcel() {
  // The right is checked before the file dialog opens, so a user who may not write is not asked
  // for a file first. importFile checks it again because it can also be called directly.
  if (!m_mayWrite() || !m_files) co_return;
  const AliveGuard self = alive();
  const std::optional<QString> path =
      co_await m_files->chooseFile(QStringLiteral("اختر ملف الإكسيل"), QStringLiteral("Excel (*.xlsx)"));
  if (!self || !path) co_return;
  co_await importFile(*path);
}

QCoro::Task<bool> ProductWorkbooks::importFile(QString path) {
  if (!m_mayWrite()) co_return false;
  if (m_isImporting) {
    show(QStringLiteral("تنبيه"), QStringLiteral("يوجد استيراد قيد التنفيذ، يرجى الانتظار حتى ينتهي."), Tone::Error);
    co_return false;
  }
  const AliveGuard self = alive();
  // Set before the first wait, so a second call that arrives while this one is suspended finds the
  // flag and is refused above.
  setImporting(true);
  setBusy(Work::Reading, true);
  bool imported = true;
  try {
    co_await importWorkbook(path);
  } catch (const std::exception& error) {
    imported = false;
    // The rows are written in one transaction: a failure leaves none of them.
    qCWarning(lcUi).noquote() << "[InventoryController] Error importing excel:" << error.what();
    if (self) show(kError, kImportFailed, Tone::Error);
  }
  // With the object gone there is no state left to reset; otherwise both flags are cleared after
  // success and failure alike.
  if (!self) co_return imported;
  setBusy(Work::Reading, false);
  setImporting(false);
  co_return imported;
}

// GCC 12: no awaited result assigned in a try.
QCoro::Task<> ProductWorkbooks::importWorkbook(QString path) {
  const AliveGuard self = alive();
  // The path is captured by value because the lambda runs on a worker thread, apart from this
  // coroutine's own variables.
  const auto read = [path] { return ProductSpreadsheet::readFile(path); };
  ProductSpreadsheet::Reading reading = co_await runOnWorker(read);
  if (!self) co_return;
  // The question is asked only if the answer matters: a file without an export time that holds
  // nothing but new products goes straight to the write.
  if (!reading.import.exportedAt && touchesStoredStock(reading.import)) {
    QCoro::Task<bool> asked = m_confirm(QStringLiteral(
        "هذا الملف لا يحمل وقت تصديره، فلا يمكن التأكد من أن كمياته أحدث من المخزون الحالي. هل تريد تطبيق كميات "
        "الملف على المنتجات الموجودة؟ عند الرفض تبقى كمياتها كما هي ويُستورد باقي البيانات."));
    const bool apply = co_await std::move(asked);
    if (!self) co_return;
    reading.import.applyStoredStock = apply;
  }
  const ProductImportOutcome outcome = co_await m_repository.importProducts(reading.import);
  if (!self) co_return;
  // Waits for the inventory's reloads, so whoever reacts to importFinished finds the imported
  // products in its list.
  co_await m_inventory.reloadsSettled();
  if (!self) co_return;
  const QString title = QStringLiteral("تم الاستيراد بنجاح");
  const QString message = ProductSpreadsheet::summary(outcome, reading);
  emit importFinished(title, message);
  if (navigator())
    navigator()->showDialog(QStringLiteral("SuccessDialog"),
                            {{QStringLiteral("title"), title}, {QStringLiteral("message"), message}});
}

// Tells whether a row of the file would set the stock of a product already held. The index is
// built once and then matched against the rows, stopping at the first hit; a row without stock, or
// one that matches no stored product, does not count.
bool ProductWorkbooks::touchesStoredStock(const ProductImport& import) const {
  const ProductImportIndex stored(m_inventory.products());
  return std::any_of(import.rows.begin(), import.rows.end(),
                     [&stored](const ProductImportRow& row) { return row.stock && stored.match(row); });
}

void ProductWorkbooks::setImporting(bool importing) {
  if (m_isImporting == importing) return;
  m_isImporting = importing;
  emit importingChanged();
}
