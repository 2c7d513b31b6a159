/*
 * Gathers what a saved sale's invoice or receipt needs and hands it to the document printer. Both
 * prints read the customer and lines from the repository, add the previous balance, then await the
 * output. The object can be destroyed during a read, so a weak self pointer is tested after each
 * one before any member is touched.
 */
#include "presentation/sales/printing/sale_printing.h"

#include "core/errors.h"
#include "presentation/frame/balance_snapshot.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/printing/sale_documents.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

SalePrinting::SalePrinting(LocalRepository& repository, SettingsService* settings, SaleDocuments* documents,
                           Navigator* navigator, QObject* parent)
    : ScreenController(nullptr, navigator, parent),
      m_repository(repository),
      m_settings(settings),
      m_documents(documents) {}

// Quotations and sales without a customer carry no balance; otherwise the snapshot stored in the
// sale is used, not the customer's present balance.
std::optional<double> SalePrinting::computePreviousBalance(const std::optional<PersonModel>& customer,
                                                           const SaleModel& sale) const {
  if (!customer || sale.isQuotation) return std::nullopt;
  return BalanceSnapshot::printed(m_settings, sale.previousBalance);
}

QCoro::Task<> SalePrinting::printSaleInvoice(SaleModel sale) {
  QPointer<SalePrinting> self(this);
  try {
    std::optional<PersonModel> customer;
    if (sale.customerId) customer = co_await m_repository.getPerson(*sale.customerId);
    if (!self) co_return;
    // The sale must already be stored: its id is dereferenced without a test.
    QList<SaleItemModel> lines = co_await m_repository.getSaleItems(*sale.id);
    if (!self) co_return;
    const std::optional<double> previous = computePreviousBalance(customer, sale);
    // Thrown inside the try so that a missing printer service takes the same path to the user as
    // any other failure.
    if (!m_documents) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
    co_await m_documents->showInvoice(customer, lines, sale, previous);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل في عملية الطباعة")), error);
  }
}

QCoro::Task<> SalePrinting::printThermalInvoice(SaleModel sale) {
  QPointer<SalePrinting> self(this);
  try {
    QList<SaleItemModel> lines = co_await m_repository.getSaleItems(*sale.id);
    if (!self) co_return;
    std::optional<PersonModel> customer;
    if (sale.customerId) customer = co_await m_repository.getPerson(*sale.customerId);
    if (!self) co_return;
    const std::optional<double> previous = computePreviousBalance(customer, sale);
    if (!m_documents) throw AppError(QStringLiteral("لا توجد خدمة طباعة"));
    // Closes the open dialog before the receipt is handed over, and only after the reads
    // succeeded.
    if (navigator() && navigator()->isDialogOpen()) navigator()->closeTopRoute();
    co_await m_documents->printReceipt(customer, lines, previous, sale);
  } catch (const std::exception& error) {
    if (!self) co_return;
    // A failed read gets here with the dialog still open, so it is closed before the message is
    // shown.
    if (navigator() && navigator()->isDialogOpen()) navigator()->closeTopRoute();
    showFailure(FailureText{QStringLiteral("فشل في الطباعة المباشرة: ")}, error);
  }
}
