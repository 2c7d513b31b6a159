/*
 * Runs one customer's account on top of PersonAccountController: it turns the stored sales into
 * the list and total shown, writes payments, discounts and debt increases as ledger rows, returns
 * or cancels sales, and prints statements, invoices and vouchers. Writes check the customer's id,
 * the trade right and the amount before they reach the store. The work is done in coroutines that
 * may outlive the controller, so each one that touches members after an await holds an AliveGuard
 * and tests it first. Prints of a single invoice read the sale again from the store, while
 * statements are built from the lists already in memory.
 */
#include "presentation/people/accounts/customer_details_controller.h"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/frame/balance_snapshot.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/customer_documents.h"
#include "presentation/sales/printing/sale_documents.h"
#include "services/localdb/cache_tables.h"
#include "services/repository/local_repository.h"
#include "services/rules/customer_statement.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/settings_service.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");
const QString kSuccess = QStringLiteral("نجاح");
// Thrown as an AppError when a print service is null, so that a missing service takes the same
// path to the user as a failed print.
const QString kNoPrinting = QStringLiteral("الطباعة غير متاحة");

// Deleted sales, returns and quotations stay in the list but add nothing to the sales total.
bool countsAsInvoice(const SaleModel& sale) {
  return !sale.isDeleted && !sale.isReturn && !sale.isQuotation;
}

// Moves `may` out of `services`, so the caller must not use that field afterwards; the other
// fields are only copied and stay readable.
AccountServices accountServices(CustomerServices& services) {
  return AccountServices{.repository = services.repository,
                         .settings = services.settings,
                         .may = std::move(services.may),
                         .navigator = services.navigator};
}

PersonAccountController::Kind customerKind() {
  return {.isCustomer = true,
          .component = QStringLiteral("CustomerDetailsController"),
          .tables = {CacheTable::kSales, CacheTable::kSaleItems, CacheTable::kVault, CacheTable::kPersons},
          .tradeRight = QStringLiteral("sales"),
          .tradeRefusal = QStringLiteral("ليس لديك صلاحية تنفيذ عمليات المبيعات"),
          .vaultRefusal = QStringLiteral("ليس لديك صلاحية إدارة الخزينة"),
          .updated = QStringLiteral("تم تحديث بيانات العميل بنجاح"),
          .deleted = QStringLiteral("تم حذف العميل بنجاح")};
}

// The store's return, its answer not needed: the account reloads.
QCoro::Task<> returnSale(LocalRepository& repository, QString id) {
  // The id is a by-value parameter and so lives in the coroutine's frame across the await; the
  // repository is only borrowed and must outlive the task.
  co_await repository.returnSale(std::move(id));
}

}  // namespace

// The base is built first and takes `may` out of `services`; `invoices` and `documents` are read
// after that and are untouched by the move. Either may be null, which the print methods check.
CustomerDetailsController::CustomerDetailsController(CustomerServices services, PersonModel customer, QObject* parent)
    : PersonAccountController(accountServices(services), std::move(customer), customerKind(), parent),
      m_invoices(services.invoices),
      m_documents(services.documents) {}

CustomerDetailsController::~CustomerDetailsController() = default;

// Only reads: the members change when the returned function is run, so a read that fails leaves
// the shown sales and total as they were.
QCoro::Task<std::function<void()>> CustomerDetailsController::readInvoices(QString personId, bool includeDeleted) {
  QList<SaleModel> sales = co_await m_repository.getSales(personId, std::nullopt, includeDeleted);
  co_return showing(std::move(sales));
}

// The function holds the sales by value but `this` as a plain pointer, so it may be run only while
// the controller lives. The total restarts at zero on each run: a sale of 100, a return of 40 and
// a quotation of 30 give 100, with all three kept in the list.
std::function<void()> CustomerDetailsController::showing(QList<SaleModel> sales) {
  return [this, sales = std::move(sales)] {
    m_sales = sales;
    m_totalSales = 0;
    for (const SaleModel& sale : std::as_const(m_sales))
      if (countsAsInvoice(sale)) m_totalSales += sale.total;
  };
}

// A row belongs to an invoice when the statement rules find a sale id for it.
bool CustomerDetailsController::ownedByInvoice(const VaultTransactionModel& row) const {
  return !CustomerStatement::saleOf(row).isEmpty();
}

// Shared end of the three entry methods. The answer tells whether the row was written, so it is
// true even when the controller went away during the write; only the message is skipped then.
QCoro::Task<bool> CustomerDetailsController::addLedgerRow(QString type, QString title, double amount, DateTime date,
                                                          QString done, QString failure) {
  const AliveGuard self = alive();
  try {
    co_await writeLedgerRow(type, title, amount, date);
    if (self) show(kSuccess, done, Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{failure}, error);
  }
  co_return false;
}

QCoro::Task<bool> CustomerDetailsController::receivePayment(double amount, QString notes,
                                                            std::optional<DateTime> date) {
  if (!m_person.id || !mayTrade()) co_return false;
  // An amount that is refused comes back empty and ends the entry before anything is written; from
  // here on the checked value is used, not `amount`.
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  // The notes are joined with a dash only when there are some, so an empty note leaves no trailing
  // separator after the name.
  const QString title =
      QStringLiteral("قبض من العميل: ") + m_person.name + (notes.isEmpty() ? QString() : QStringLiteral(" - ") + notes);
  co_return co_await addLedgerRow(QStringLiteral("payment"), title, *checked, date.value_or(DateTime::now()),
                                  QStringLiteral("تم تسجيل الدفعة بنجاح"), QStringLiteral("فشل في تسجيل الدفعة: "));
}

// Takes no date: a discount is written at the current time.
QCoro::Task<bool> CustomerDetailsController::addDiscount(double amount, QString notes) {
  if (!m_person.id || !mayTrade()) co_return false;
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  const QString title = QStringLiteral("خصم مسموح به (تسوية): ") + m_person.name +
                        (notes.isEmpty() ? QString() : QStringLiteral(" - ") + notes);
  co_return co_await addLedgerRow(VaultLedger::kDiscount, title, *checked, DateTime::now(),
                                  QStringLiteral("تم تسجيل الخصم المسموح به بنجاح"),
                                  QStringLiteral("فشل في تسجيل الخصم: "));
}

QCoro::Task<bool> CustomerDetailsController::increaseDebt(double amount, QString reason, std::optional<DateTime> date) {
  if (!m_person.id || !mayTrade()) co_return false;
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  // The trimmed reason is the row's whole title, without the customer's name that payments and
  // discounts carry.
  co_return co_await addLedgerRow(VaultLedger::kDebtIncrease, reason.trimmed(), *checked,
                                  date.value_or(DateTime::now()), QStringLiteral("تم إضافة المديونية بنجاح"),
                                  QStringLiteral("فشل في إضافة المديونية: "));
}

// Any kind other than "discount" and "debt" is written as a payment. `date` reaches payments and
// debts only.
QCoro::Task<bool> CustomerDetailsController::writeEntry(QString kind, double amount, QString notes, DateTime date) {
  if (kind == u"discount") return addDiscount(amount, std::move(notes));
  if (kind == u"debt") return increaseDebt(amount, std::move(notes), date);
  return receivePayment(amount, std::move(notes), date);
}

QCoro::Task<bool> CustomerDetailsController::processReturn(SaleModel sale) {
  // The lambda is a plain function that passes the id into a separate coroutine. Were it a
  // coroutine itself, its captured repository pointer would be lost once the lambda object was
  // destroyed during an await.
  return returnWhole(sale.id,
                     [repository = &m_repository](QString id) { return returnSale(*repository, std::move(id)); });
}

QCoro::Task<bool> CustomerDetailsController::deleteSale(SaleModel sale) {
  if (!sale.id || !mayTrade()) co_return false;
  const AliveGuard self = alive();
  try {
    co_await m_repository.cancelSale(*sale.id);
    // The sale is already cancelled in the store, so the answer is true although there is no
    // controller left to refresh.
    if (!self) co_return true;
    co_await afterWrite();
    // Tested again because the controller may also have gone while `afterWrite` was suspended.
    if (self) show(kSuccess, QStringLiteral("تم حذف الفاتورة بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::orRefusal(QStringLiteral("حدث خطأ أثناء حذف الفاتورة: ")), error);
  }
  co_return false;
}

QList<StatementItemModel> CustomerDetailsController::statementItems() const {
  return CustomerStatement::items(m_sales, m_ledger);
}

QList<StatementReturnModel> CustomerDetailsController::statementReturns() const {
  return CustomerStatement::returns(m_sales);
}

QCoro::Task<> CustomerDetailsController::printAccountStatement(std::optional<Period> period) {
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    // Built before the await from the sales and ledger in memory, and kept in the coroutine's
    // frame while the document is shown. An empty period is passed on as it is.
    const AccountStatement built = statement(period);
    co_await m_documents->showStatement(m_person, period, built);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل إنشاء كشف الحساب")), error);
  }
}

void CustomerDetailsController::toggleInvoiceSelection(const SaleModel& sale) {
  toggleSelected(m_selectedInvoices, sale);
  // Sent after the change, so that listeners read the new selection.
  emit selectionChanged();
}

QCoro::Task<> CustomerDetailsController::printSelectedInvoices() {
  if (m_selectedInvoices.isEmpty()) {
    show(kAlert, QStringLiteral("يرجى اختيار فواتير للطباعة أولاً"), Tone::Warning);
    co_return;
  }
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    // Works on a copy: the user can toggle invoices while the lines are being read, which would
    // otherwise change the list under the loop.
    QList<SaleModel> selected = m_selectedInvoices;
    // Prints oldest first; the stable sort keeps invoices of equal date in their selected order.
    // Days 5 (A), 2 (B) and 5 (C) become B, A, C.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const SaleModel& a, const SaleModel& b) { return a.date < b.date; });
    QList<CustomerDocuments::InvoiceWithLines> invoices;
    for (const SaleModel& sale : selected) {
      QList<SaleItemModel> lines = co_await getInvoiceItems(sale.id.value_or(QString()));
      if (!self) co_return;
      invoices << CustomerDocuments::InvoiceWithLines{sale, lines};
    }
    co_await m_documents->showSelectedInvoices(m_person, invoices);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل طباعة الفواتير المحددة")), error);
  }
}

// A failed read is logged and answered with an empty list, the same answer as for a sale without
// lines. No member is used after the await, so no AliveGuard is needed here.
QCoro::Task<QList<SaleItemModel>> CustomerDetailsController::getInvoiceItems(QString saleId) {
  try {
    // Awaited inside the try on purpose: handing the task on unawaited would let its exception
    // pass this catch.
    co_return co_await m_repository.getSaleItems(saleId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error fetching invoice items:" << ControllerFailures::text(error);
  }
  co_return QList<SaleItemModel>();
}

// Empty both when the store has no such sale and when the read failed; the failure is logged.
QCoro::Task<std::optional<SaleModel>> CustomerDetailsController::readSale(QString saleId) {
  try {
    co_return co_await m_repository.getSale(saleId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error reading the sale:" << ControllerFailures::text(error);
  }
  co_return std::nullopt;
}

std::optional<double> CustomerDetailsController::previousBalanceOf(const SaleModel& sale) const {
  return BalanceSnapshot::printed(m_settings, sale.previousBalance);
}

// Gathers what an invoice print needs: the stored sale, its lines and the stored customer. The
// sale passed in is used when it has no id or is not found. If the controller goes away the result
// is incomplete, so callers test their own guard before using it. An error from reading the sale
// is left to the caller's catch.
QCoro::Task<CustomerDetailsController::Printed> CustomerDetailsController::printed(SaleModel sale) {
  const AliveGuard self = alive();
  Printed result;
  result.sale = sale;
  // GCC 12: the id named before the await.
  const QString id = sale.id.value_or(QString());
  if (!id.isEmpty()) {
    const std::optional<SaleModel> stored = co_await m_repository.getSale(id);
    if (!self) co_return result;
    if (stored) result.sale = *stored;
  }
  result.lines = co_await getInvoiceItems(id);
  if (!self) co_return result;
  result.customer = co_await storedPerson();
  co_return result;
}

QCoro::Task<> CustomerDetailsController::printInvoice(SaleModel sale) {
  const AliveGuard self = alive();
  try {
    if (!m_invoices) throw AppError(kNoPrinting);
    const Printed printing = co_await printed(sale);
    if (!self) co_return;
    // The previous balance comes from the sale as just read, not from the `sale` argument, which
    // may be older.
    co_await m_invoices->showInvoice(printing.customer, printing.lines, printing.sale,
                                     previousBalanceOf(printing.sale));
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText::fixed(QStringLiteral("فشل طباعة الفاتورة")), error);
  }
}

QCoro::Task<> CustomerDetailsController::printThermalInvoice(SaleModel sale) {
  const AliveGuard self = alive();
  try {
    if (!m_invoices) throw AppError(kNoPrinting);
    const Printed printing = co_await printed(sale);
    if (!self) co_return;
    // Same preparation as `printInvoice`, but the receipt takes the balance before the sale, the
    // reverse of `showInvoice`.
    co_await m_invoices->printReceipt(printing.customer, printing.lines, previousBalanceOf(printing.sale),
                                      printing.sale);
  } catch (const std::exception& error) {
    if (self) showFailure(FailureText{QStringLiteral("فشل طباعة الفاتورة حرارياً: ")}, error);
  }
}

QCoro::Task<> CustomerDetailsController::printTransaction(VaultTransactionModel row) {
  const AliveGuard self = alive();
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    // The voucher carries the balance recorded with the row itself, so printing an old row does
    // not show today's balance.
    co_await m_documents->printVoucher(m_person.name, BalanceSnapshot::printed(m_settings, row.balanceAfter), row);
  } catch (const std::exception& error) {
    if (self) show(kError, QStringLiteral("فشل في طباعة المعاملة: ") + ControllerFailures::text(error), Tone::Error);
  }
}
