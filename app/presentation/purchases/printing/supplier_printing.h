#pragma once

#include <QCoroTask>
#include <QList>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "presentation/frame/screen_controller.h"

class PurchaseDocuments;
class SettingsService;
class SupplierDetailsController;

// One supplier account's documents: the statement (the whole history or a period) and the report of the invoices
// picked, both from the account's loaded lists; an invoice in the A4 preview, on the roll or shared, with its lines
// and the supplier as stored now; and a ledger row's voucher. What is printed as a balance is the record's stored
// snapshot (BalanceSnapshot). Without documents a print says so; a failure is shown, never thrown.
class APP_EXPORT SupplierPrinting : public ScreenController {
  Q_OBJECT

 public:
  SupplierPrinting(SupplierDetailsController& account, SettingsService* settings, PurchaseDocuments* documents,
                   Navigator* navigator, QObject* parent = nullptr);

  QCoro::Task<> printAccountStatement(std::optional<Period> period);
  // The account's selected invoices in date order; refused, with a message, while none is selected.
  QCoro::Task<> printSelectedInvoices();
  QCoro::Task<> printInvoice(PurchaseModel purchase);
  QCoro::Task<> printThermalInvoice(PurchaseModel purchase);
  // The A4 invoice saved where the user picks (the desktop's sharing).
  QCoro::Task<> shareInvoice(PurchaseModel purchase);
  // The roll voucher of a ledger row, with the balance left after it.
  QCoro::Task<> printTransaction(VaultTransactionModel row);

 private:
  // The purchase's lines, the supplier as stored and the balance before the purchase, read once for a print.
  struct Printed {
    QList<PurchaseItemModel> lines;
    std::optional<PersonModel> supplier;
    std::optional<double> previousBalance;
  };
  QCoro::Task<Printed> printed(PurchaseModel purchase);

  SupplierDetailsController& m_account;
  SettingsService* m_settings;
  PurchaseDocuments* m_documents;
};
