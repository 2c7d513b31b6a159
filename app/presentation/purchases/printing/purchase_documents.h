#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "platform/file_sharing.h"
#include "services/printing/receipt_printer.h"
#include "services/rules/account_statement.h"

class PdfService;

// Where purchases and supplier accounts hand what they print: the A4 invoice and the statements open in the preview,
// the roll receipt and a ledger row's voucher go to the receipt printer's preview, and the shared invoice is saved
// where the user picks. `previousBalance` is none when no balance is printed.
class APP_EXPORT PurchaseDocuments {
 public:
  using InvoiceWithLines = std::pair<PurchaseModel, QList<PurchaseItemModel>>;

  virtual ~PurchaseDocuments() = default;
  virtual QCoro::Task<> showInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                                    PurchaseModel purchase, std::optional<PersonModel> supplier) = 0;
  virtual QCoro::Task<> printReceipt(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                                     PurchaseModel purchase, std::optional<PersonModel> supplier) = 0;
  virtual QCoro::Task<> shareInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                                     PurchaseModel purchase, std::optional<PersonModel> supplier) = 0;
  // The row's voucher with the balance left after it (none: no balance printed).
  virtual QCoro::Task<> printVoucher(QString supplierName, std::optional<double> remaining,
                                     VaultTransactionModel row) = 0;
  // The whole history when `period` is none.
  virtual QCoro::Task<> showStatement(PersonModel supplier, std::optional<Period> period,
                                      AccountStatement statement) = 0;
  virtual QCoro::Task<> showSelectedInvoices(PersonModel supplier, QList<InvoiceWithLines> invoices) = 0;
};

// The documents laid out by the document service, the receipts previewed by the receipt printer; one for the whole
// process.
class APP_EXPORT PrintedPurchaseDocuments : public QObject, public PurchaseDocuments {
  Q_OBJECT

 public:
  // Without `sharing` an invoice cannot be shared.
  PrintedPurchaseDocuments(PdfService& pdf, ReceiptPrinter printer, FileSharing* sharing = nullptr,
                           QObject* parent = nullptr)
      : QObject(parent), m_pdf(pdf), m_printer(std::move(printer)), m_sharing(sharing) {}

  QCoro::Task<> showInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                            PurchaseModel purchase, std::optional<PersonModel> supplier) override;
  QCoro::Task<> printReceipt(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                             PurchaseModel purchase, std::optional<PersonModel> supplier) override;
  QCoro::Task<> shareInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                             PurchaseModel purchase, std::optional<PersonModel> supplier) override;
  QCoro::Task<> printVoucher(QString supplierName, std::optional<double> remaining, VaultTransactionModel row) override;
  QCoro::Task<> showStatement(PersonModel supplier, std::optional<Period> period, AccountStatement statement) override;
  QCoro::Task<> showSelectedInvoices(PersonModel supplier, QList<InvoiceWithLines> invoices) override;

 private:
  PdfService& m_pdf;
  ReceiptPrinter m_printer;
  QPointer<FileSharing> m_sharing;
};
