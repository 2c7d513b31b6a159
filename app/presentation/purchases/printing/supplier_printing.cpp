/*
 * Gathers what a supplier's document needs from the account and passes it to the documents
 * interface. The statement and the report start from what the account holds in memory; the three
 * invoice outputs share one helper that awaits the lines and the stored supplier; the voucher
 * needs only its row and the supplier's name. Each print takes an alive guard before its first
 * await, because the screen may be gone when it resumes, and tests it before showing a failure.
 * Standard exceptions end here as a message.
 */
#include "presentation/purchases/printing/supplier_printing.h"

#include <algorithm>

#include "core/errors.h"
#include "core/logging.h"
#include "presentation/frame/balance_snapshot.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/printing/purchase_documents.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kNoPrinting = QStringLiteral("لا توجد خدمة طباعة");

}  // namespace

SupplierPrinting::SupplierPrinting(SupplierDetailsController& account, SettingsService* settings,
                                   PurchaseDocuments* documents, Navigator* navigator, QObject* parent)
    : ScreenController(nullptr, navigator, parent), m_account(account), m_settings(settings), m_documents(documents) {}

QCoro::Task<> SupplierPrinting::printAccountStatement(std::optional<Period> period) {
  const AliveGuard self = alive();
  try {
    // Thrown inside the try so that missing documents are reported by the same handler as any
    // other failure.
    if (!m_documents) throw AppError(kNoPrinting);
    const PersonModel supplier = m_account.supplier();
    // Built before the await, so the document shows the account as it was when the print was asked
    // for.
    const AccountStatement built = m_account.statement(period);
    qCDebug(lcUi).noquote() << "[SupplierDetailsController]"
                            << "Statement of supplier" << supplier.id.value_or(QString()) << "with"
                            << built.items.size() << "lines";
    co_await m_documents->showStatement(supplier, period, built);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[SupplierDetailsController]"
                              << "printAccountStatement failed:" << ControllerFailures::text(error);
    // The user sees only the first line of the error, while the log above has the whole text:
    // "disk full\nat page 3" is shown as "disk full".
    if (self)
      show(QStringLiteral("تعذرت عملية الطباعة"),
           QStringLiteral("حدث خطأ تقني: ") + ControllerFailures::text(error).section(QLatin1Char('\n'), 0, 0),
           Tone::Error);
  }
}

QCoro::Task<> SupplierPrinting::printSelectedInvoices() {
  QList<PurchaseModel> selected = m_account.selectedInvoices();
  // Tested before the documents are, so an empty selection gets a warning and not a printing
  // error.
  if (selected.isEmpty()) {
    show(QStringLiteral("تنبيه"), QStringLiteral("يرجى اختيار فاتورة واحدة على الأقل"), Tone::Warning);
    co_return;
  }
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    const PersonModel supplier = m_account.supplier();
    // Sorts this function's own list, so the account's is not reordered. The stable sort keeps
    // invoices of equal date in the order they were selected: dates 5, 2, 5 become 2, then the
    // first 5, then the second.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const PurchaseModel& a, const PurchaseModel& b) { return a.date < b.date; });
    QList<PurchaseDocuments::InvoiceWithLines> invoices;
    for (const PurchaseModel& purchase : selected) {
      // Lines are looked up by the purchase's id, so one invoice without it stops the whole
      // report; a partial one is never shown.
      if (!purchase.id) throw AppError(QStringLiteral("فاتورة بلا رقم"));
      QList<PurchaseItemModel> lines = co_await m_account.getInvoiceItems(*purchase.id);
      // Each read may outlive the screen, and the next round uses the account again, so the guard
      // is tested on every pass.
      if (!self) co_return;
      invoices << PurchaseDocuments::InvoiceWithLines{purchase, lines};
    }
    co_await m_documents->showSelectedInvoices(supplier, invoices);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل طباعة الفواتير المختارة")), error);
  }
}

QCoro::Task<SupplierPrinting::Printed> SupplierPrinting::printed(PurchaseModel purchase) {
  const AliveGuard self = alive();
  Printed result;
  result.lines = co_await m_account.getInvoiceItems(purchase.id.value_or(QString()));
  // Returns early with only the lines filled in when the screen has gone; callers must test their
  // own guard before using the result, as the three below do.
  if (!self) co_return result;
  result.supplier = co_await m_account.storedPerson();
  // The balance comes from the purchase's own snapshot, not from the supplier just read, so a
  // reprint does not follow later changes to the account.
  result.previousBalance = BalanceSnapshot::printed(m_settings, purchase.previousBalance);
  co_return result;
}

QCoro::Task<> SupplierPrinting::printInvoice(PurchaseModel purchase) {
  const AliveGuard self = alive();
  try {
    // Checked before anything is read, so no lines are loaded for a print that cannot happen.
    if (!m_documents) throw AppError(kNoPrinting);
    const Printed printing = co_await printed(purchase);
    if (!self) co_return;
    co_await m_documents->showInvoice(printing.lines, printing.previousBalance, purchase, printing.supplier);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل طباعة الفاتورة")), error);
  }
}

QCoro::Task<> SupplierPrinting::printThermalInvoice(PurchaseModel purchase) {
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    const Printed printing = co_await printed(purchase);
    if (!self) co_return;
    co_await m_documents->printReceipt(printing.lines, printing.previousBalance, purchase, printing.supplier);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل طباعة الفاتورة حرارياً: ")}, error);
  }
}

QCoro::Task<> SupplierPrinting::shareInvoice(PurchaseModel purchase) {
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    const Printed printing = co_await printed(purchase);
    if (!self) co_return;
    co_await m_documents->shareInvoice(printing.lines, printing.previousBalance, purchase, printing.supplier);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل مشاركة الفاتورة: ")}, error);
  }
}

QCoro::Task<> SupplierPrinting::printTransaction(VaultTransactionModel row) {
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    // Takes the name from the account in memory, with no stored read, and the balance from the row
    // itself, so an old row prints the balance recorded with it.
    co_await m_documents->printVoucher(m_account.supplier().name,
                                       BalanceSnapshot::printed(m_settings, row.balanceAfter), row);
  } catch (const std::exception& error) {
    if (self) show(kError, QStringLiteral("فشل في طباعة المعاملة: ") + ControllerFailures::text(error), Tone::Error);
  }
}
