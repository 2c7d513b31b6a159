/*
 * Produces the printable documents for purchases, vouchers and expenses. Each method is a
 * coroutine that loads the shared resources, hands them with its input to a layout, and passes the
 * finished Document on. The thermal receipts go through save and come back as bytes, while the
 * purchase invoice, transaction receipt and expense receipt go to previewPdf and return nothing.
 * Inputs are taken by value because a coroutine can outlive the call that started it.
 */
#include "services/documents/pdf_service.h"
#include "services/documents/purchase_document_layout.h"
#include "services/rules/unit_formatter.h"

// A purchase line carries its own carton factor, so its products need not be looked up.
QCoro::Task<void> PdfService::generatePurchaseInvoice(QList<PurchaseItemModel> lines,
                                                      std::optional<double> previousBalance, PurchaseModel purchase,
                                                      std::optional<PersonModel> supplier) {
  // The service can be destroyed while the coroutine is suspended, so this weak pointer is tested
  // after the await, before the service is used again. loadResources stops early with half its
  // fields in that case, and the same test keeps such a set out of the layout.
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  const UnitFormatter units;
  Document document = PurchaseDocumentLayout(std::move(resources), units)
                          .invoice({std::move(lines), previousBalance, std::move(purchase), std::move(supplier)});
  // Copied before the move: function arguments are initialised in no fixed order, so reading
  // document.title inside the call could find it already moved from.
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

QCoro::Task<QByteArray> PdfService::generateThermalPurchaseReceipt(QList<PurchaseItemModel> lines,
                                                                   std::optional<double> previousBalance,
                                                                   PurchaseModel purchase,
                                                                   std::optional<PersonModel> supplier) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  // A vanished service ends in an empty array rather than an exception.
  if (!self) co_return QByteArray();
  const UnitFormatter units;
  Document document =
      PurchaseDocumentLayout(std::move(resources), units)
          .thermalReceipt({std::move(lines), previousBalance, std::move(purchase), std::move(supplier)});
  co_return co_await save(std::move(document));
}

QCoro::Task<QByteArray> PdfService::generateThermalVoucherReceipt(VoucherInput voucher) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  Document document = VoucherDocumentLayout(std::move(resources)).thermalVoucher(voucher);
  co_return co_await save(std::move(document));
}

QCoro::Task<void> PdfService::generateTransactionReceipt(VoucherInput voucher) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  Document document = VoucherDocumentLayout(std::move(resources)).transactionReceipt(voucher);
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

QCoro::Task<void> PdfService::generateExpenseReceipt(ExpenseModel expense) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  Document document = VoucherDocumentLayout(std::move(resources)).expenseReceipt(expense);
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}
