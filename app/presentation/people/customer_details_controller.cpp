/*
 * Runs one customer's account: it loads ledger rows, invoices and the stored balance, derives the
 * totals, and carries out payments, discounts, debts, returns, edits, deletion and printing. A
 * ledger or invoice write checks its permission, goes to the repository, then passes through
 * afterWrite(), which reloads before other screens are told. The methods are coroutines that the
 * controller may not outlive, so they hold a QPointer to it and test that before touching members
 * after an await. Once the store took a write the result is true, even if the controller is gone
 * by then.
 */
#include "presentation/people/customer_details_controller.h"

#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/customer_documents.h"
#include "presentation/sales/sale_documents.h"
#include "services/repository/local_repository.h"
#include "services/rules/customer_statement.h"
#include "services/rules/person_deletion.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/settings_service.h"
#include "services/sync/sync_service.h"

namespace {

const QString kError = QStringLiteral("خطأ");
const QString kAlert = QStringLiteral("تنبيه");
const QString kSuccess = QStringLiteral("نجاح");
const QString kDone = QStringLiteral("تم");
// The names of the two permissions passed to allowed(); the choice of refusal text also depends on
// kVault.
const QString kSales = QStringLiteral("sales");
const QString kVault = QStringLiteral("vault");
const QString kDefaultWriter = QStringLiteral("المدير");
const QString kNoPrinting = QStringLiteral("الطباعة غير متاحة");
// Ledger rows this small are not listed; balances closer than this are equal.
constexpr double kAmountTolerance = 0.001;

// Shared by the sales total and the check before deletion, so both count the same invoices. With a
// live sale of 100, a quotation of 50 and a return of 30, only the 100 counts.
bool countsAsInvoice(const SaleModel& sale) {
  return !sale.isDeleted && !sale.isReturn && !sale.isQuotation;
}

}  // namespace

CustomerDetailsController::CustomerDetailsController(CustomerServices services, PersonModel customer, QObject* parent)
    : ScreenController(services.sync, services.realtime, parent),
      m_repository(services.repository),
      m_settings(services.settings),
      m_may(std::move(services.may)),
      m_writer(std::move(services.writer)),
      m_invoices(services.invoices),
      m_documents(services.documents),
      m_sync(services.sync),
      m_navigator(services.navigator),
      m_refreshOthers(std::move(services.refreshOthers)),
      m_messages([this](const QString& title, const QString& message) { emit messageShown(title, message); },
                 services.navigator),
      m_customer(std::move(customer)) {
  // Reloads are detached and can overlap one another and those after a write; the ticket taken in
  // fetchData() settles which result is shown.
  reloadOn({QStringLiteral("sales"), QStringLiteral("sale_items"), QStringLiteral("vault_transactions"),
            QStringLiteral("persons")},
           [this] { detach(fetchData(), lcUi(), QStringLiteral("CustomerDetailsController fetchData")); });
}

CustomerDetailsController::~CustomerDetailsController() = default;

void CustomerDetailsController::onInit() {
  detach(fetchData(), lcUi(), QStringLiteral("CustomerDetailsController fetchData"));
  // The setting decides whether archived rows and sales are read at all, so a change needs a new
  // read, not just a repaint. Without a settings service archived rows are left out.
  if (m_settings)
    connect(m_settings, &SettingsService::showDeletedTransactionsChanged, this,
            [this] { detach(fetchData(), lcUi(), QStringLiteral("CustomerDetailsController fetchData")); });
}

// Loading ------------------------------------------------------------------------------------------------------

QCoro::Task<> CustomerDetailsController::fetchData(bool recalculateBalance) {
  if (!m_customer.id) co_return;
  // Copied into the coroutine, so the later reads do not depend on the controller's member.
  const QString id = *m_customer.id;
  QPointer<CustomerDetailsController> self(this);
  // Taken before the first await, so tickets follow the order in which loads started, not the
  // order in which their reads end.
  const int ticket = m_loads.begin();
  // Only a load that starts with both lists empty raises the loading state; a reload over rows
  // already on screen stays quiet. The guard below lowers it on every way out, including an early
  // return or an exception.
  const bool showsLoading = m_sales.isEmpty() && m_transactions.isEmpty();
  if (showsLoading) setLoading(true);
  const auto done = qScopeGuard([self, showsLoading] {
    if (self && showsLoading) self->setLoading(false);
  });
  try {
    // Must come before getPerson() below, so that the person read there carries the recalculated
    // balance.
    if (recalculateBalance) co_await m_repository.recalculatePersonBalance(id);
    if (!self) co_return;
    const bool includeDeleted = m_settings && m_settings->showDeletedTransactions();
    QList<VaultTransactionModel> rows = co_await m_repository.getTransactions(id, includeDeleted);
    if (!self) co_return;
    QList<SaleModel> sales = co_await m_repository.getSales(id, std::nullopt, includeDeleted);
    if (!self) co_return;
    const std::optional<PersonModel> person = co_await m_repository.getPerson(id);
    // Nothing is stored in members until all the reads have ended, so a load that fails or is
    // overtaken leaves the account as it was. The pointer is tested first because m_loads is
    // itself a member.
    if (!self || !m_loads.accept(ticket)) co_return;
    // Keeps the full list before the small rows are removed from the listed copy. A row of 0.001
    // is hidden and one of -5 is listed, but both remain in m_ledger for the totals and the
    // statement.
    m_ledger = rows;
    rows.removeIf([](const VaultTransactionModel& row) { return std::abs(row.amount) <= kAmountTolerance; });
    m_transactions = std::move(rows);
    m_sales = std::move(sales);
    // Only the two balances are taken over; the name, phone and address held here are not
    // refreshed by a load. If the store returns no person, the old balances stay.
    if (person) {
      m_customer.balance = person->balance;
      m_customer.openingBalance = person->openingBalance;
    }
    calculateTotals();
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "fetchData error:" << ControllerFailures::text(error);
    // Also reached after a failed recalculation, in which case none of the lists was read and the
    // screen keeps its earlier rows.
    if (self)
      m_messages.show(kError, QStringLiteral("حدث خطأ أثناء جلب البيانات: ") + ControllerFailures::text(error),
                      Tone::Error);
  }
}

// The totals count every row read, the hidden small ones too, as the balance does.
void CustomerDetailsController::calculateTotals() {
  // Both totals are rebuilt from zero, so repeated loads do not add up. Archived entries can be in
  // the lists when the setting shows them, which is why each loop tests for them.
  m_totalSales = 0;
  for (const SaleModel& sale : m_sales)
    if (countsAsInvoice(sale)) m_totalSales += sale.total;
  // Every live row counts except the two debt adjustments. Live rows of 200 and 20 of other types
  // beside a debt increase of 50 give 220; an archived 30 adds nothing.
  m_totalPaid = 0;
  for (const VaultTransactionModel& row : m_ledger)
    if (!row.isDeleted && row.type != VaultLedger::kDebtIncrease && row.type != VaultLedger::kDebtDecrease)
      m_totalPaid += row.amount;
  // Emitted last, after fetchData() has set the balance and lists, so a reader of the signal sees
  // one consistent account.
  emit accountChanged();
}

// Ledger -------------------------------------------------------------------------------------------------------

bool CustomerDetailsController::allowed(const QString& permission) {
  // With no permission function set, everything is refused.
  if (m_may && m_may(permission)) return true;
  m_messages.show(kAlert,
                  permission == kVault ? QStringLiteral("ليس لديك صلاحية إدارة الخزينة")
                                       : QStringLiteral("ليس لديك صلاحية تنفيذ عمليات المبيعات"),
                  Tone::Error);
  return false;
}

// Callers must write the value returned here, not the amount typed, since Money decides what is
// stored. An empty result means the refusal has already been shown.
std::optional<double> CustomerDetailsController::checkedAmount(double amount) {
  const Money::ParseResult checked = Money::check(amount, true);
  if (!checked.ok()) m_messages.show(kAlert, checked.message(), Tone::Warning);
  return checked.value;
}

// The common path of payments, discounts and debt increases. The caller has already checked the
// id, the permission and the amount; `done` and `failure` are its messages. The arguments are
// taken by value because they must live across the awaits.
QCoro::Task<bool> CustomerDetailsController::addLedgerRow(QString type, QString title, double amount, DateTime date,
                                                          QString done, QString failure) {
  QPointer<CustomerDetailsController> self(this);
  VaultTransactionModel row;
  row.type = type;
  row.title = title;
  row.amount = amount;
  row.date = date;
  row.personId = m_customer.id;
  // Asked for each row, not kept from construction. Without a writer the row has no creator id and
  // carries the default name.
  const auto [userId, userName] = m_writer ? m_writer() : std::pair<std::optional<QString>, QString>{};
  row.createdBy = userId;
  row.createdByName = userName.isEmpty() ? kDefaultWriter : userName;
  try {
    const VaultTransactionModel stored = co_await m_repository.addLedgerRow(row);
    // The row is already stored, so the answer is true although nothing can be shown any more.
    if (!self) co_return true;
    // Shows the store's own figure at once, ahead of the reload. If the balance was 500 and the
    // stored row says 300 after it, 300 appears; a row without that figure leaves 500 until the
    // reload.
    m_customer.balance = stored.balanceAfter.value_or(m_customer.balance);
    emit accountChanged();
    co_await afterWrite();
    if (!self) co_return true;
    // The user may have closed the dialog during the awaits, so it is closed only if one is still
    // open; otherwise the screen beneath would be popped.
    if (m_navigator && m_navigator->isDialogOpen()) m_navigator->closeTopRoute();
    m_messages.show(kSuccess, done, Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error writing a" << type << "row:" << ControllerFailures::text(error);
    if (self) m_messages.show(kError, failure + ControllerFailures::text(error), Tone::Error);
  }
  co_return false;
}

QCoro::Task<bool> CustomerDetailsController::receivePayment(double amount, QString notes,
                                                            std::optional<DateTime> date) {
  // A customer without an id ends here silently, while a missing permission shows its message.
  // Both come before the amount check, so a user without the right is not asked to correct a
  // figure.
  if (!m_customer.id || !allowed(kSales)) co_return false;
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  // The notes become part of the title: name "Ali" with notes "cash" ends in "Ali - cash", and
  // empty notes leave out the dash.
  const QString title = QStringLiteral("قبض من العميل: ") + m_customer.name +
                        (notes.isEmpty() ? QString() : QStringLiteral(" - ") + notes);
  co_return co_await addLedgerRow(QStringLiteral("payment"), title, *checked, date.value_or(DateTime::now()),
                                  QStringLiteral("تم تسجيل الدفعة بنجاح"), QStringLiteral("فشل في تسجيل الدفعة: "));
}

QCoro::Task<bool> CustomerDetailsController::addDiscount(double amount, QString notes) {
  if (!m_customer.id || !allowed(kSales)) co_return false;
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  const QString title = QStringLiteral("خصم مسموح به (تسوية): ") + m_customer.name +
                        (notes.isEmpty() ? QString() : QStringLiteral(" - ") + notes);
  // A discount takes no date from the caller and is dated at the moment of writing.
  co_return co_await addLedgerRow(VaultLedger::kDiscount, title, *checked, DateTime::now(),
                                  QStringLiteral("تم تسجيل الخصم المسموح به بنجاح"),
                                  QStringLiteral("فشل في تسجيل الخصم: "));
}

QCoro::Task<bool> CustomerDetailsController::increaseDebt(double amount, QString reason, std::optional<DateTime> date) {
  if (!m_customer.id || !allowed(kSales)) co_return false;
  const std::optional<double> checked = checkedAmount(amount);
  if (!checked) co_return false;
  // Unlike a payment, the trimmed reason is the whole title; the customer's name is not added.
  co_return co_await addLedgerRow(VaultLedger::kDebtIncrease, reason.trimmed(), *checked,
                                  date.value_or(DateTime::now()), QStringLiteral("تم إضافة المديونية بنجاح"),
                                  QStringLiteral("فشل في إضافة المديونية: "));
}

QCoro::Task<bool> CustomerDetailsController::deleteTransaction(VaultTransactionModel row) {
  if (!row.id || !m_customer.id) co_return false;
  // Tested before the permission, so a row that belongs to an invoice is refused for everyone,
  // with a message pointing to the invoice instead.
  if (!CustomerStatement::saleOf(row).isEmpty()) {
    m_messages.show(kAlert, QStringLiteral("هذه المعاملة تابعة لفاتورة: تُلغى بإرجاع الفاتورة أو حذفها"), Tone::Warning);
    co_return false;
  }
  if (!allowed(kVault)) co_return false;
  QPointer<CustomerDetailsController> self(this);
  try {
    co_await m_repository.deleteTransaction(*row.id);
    if (!self) co_return true;
    // The row's amount is not subtracted here; the new balance comes from the recalculation in
    // this reload.
    co_await afterWrite();
    if (self) m_messages.show(kDone, QStringLiteral("تم أرشفة المعاملة وتحديث الرصيد بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error deleting transaction:" << ControllerFailures::text(error);
    if (self)
      m_messages.show(kError, QStringLiteral("فشل في أرشفة المعاملة: ") + ControllerFailures::text(error), Tone::Error);
  }
  co_return false;
}

// Gives back the whole invoice through one repository call; the ledger and the totals are then
// read again, not adjusted here.
QCoro::Task<bool> CustomerDetailsController::processReturn(SaleModel sale) {
  if (!sale.id || !allowed(kSales)) co_return false;
  QPointer<CustomerDetailsController> self(this);
  try {
    co_await m_repository.returnSale(*sale.id);
    if (!self) co_return true;
    // The reload ends before the top route closes, so the account beneath already shows the
    // return.
    co_await afterWrite();
    if (!self) co_return true;
    if (m_navigator) m_navigator->closeTopRoute();
    m_messages.show(kSuccess, QStringLiteral("تم إرجاع الفاتورة بالكامل بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error processing sale return:" << ControllerFailures::text(error);
    if (self)
      m_messages.show(kError, ControllerFailures::refusalOr(QStringLiteral("فشل إرجاع الفاتورة: "), error),
                      Tone::Error);
  }
  co_return false;
}

// Cancels the invoice, which needs the sales permission, not the vault one that archiving a single
// ledger row asks for.
QCoro::Task<bool> CustomerDetailsController::deleteSale(SaleModel sale) {
  if (!sale.id || !allowed(kSales)) co_return false;
  QPointer<CustomerDetailsController> self(this);
  try {
    co_await m_repository.cancelSale(*sale.id);
    if (!self) co_return true;
    co_await afterWrite();
    if (self) m_messages.show(kSuccess, QStringLiteral("تم حذف الفاتورة بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error deleteSale in CustomerDetailsController:" << ControllerFailures::text(error);
    if (self)
      m_messages.show(kError, ControllerFailures::refusalOr(QStringLiteral("حدث خطأ أثناء حذف الفاتورة: "), error),
                      Tone::Error);
  }
  co_return false;
}

// After a write: the account reloads with its balance recalculated, the queue is pushed, the others are told.
QCoro::Task<> CustomerDetailsController::afterWrite() {
  QPointer<CustomerDetailsController> self(this);
  // fetchData() catches and shows its own errors, so a failed reload does not land in the caller's
  // catch and report a completed write as failed.
  co_await fetchData();
  if (!self) co_return;
  emit storeChanged();
  if (m_refreshOthers) m_refreshOthers();
  // Detached, so the caller and its success message do not wait for the sync to end.
  if (m_sync) detach(m_sync->syncNow(false, false), lcUi(), QStringLiteral("CustomerDetailsController push"));
}

// The customer -----------------------------------------------------------------------------------------------------

QCoro::Task<bool> CustomerDetailsController::updateCustomer(QString name, QString phone, QString address) {
  if (!allowed(kSales)) co_return false;
  if (name.trimmed().isEmpty()) {
    m_messages.show(kAlert, QStringLiteral("يرجى إدخال الاسم"), Tone::Warning);
    co_return false;
  }
  QPointer<CustomerDetailsController> self(this);
  // Starts from the whole record, so fields the form does not offer go to the store as they are
  // held here.
  PersonModel edited = m_customer;
  edited.name = name.trimmed();
  edited.phone = phone.trimmed();
  // An address that is blank after trimming is stored as no address, not as an empty text.
  edited.address = address.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(address.trimmed());
  try {
    co_await m_repository.updatePerson(edited);
    if (!self) co_return true;
    // Only the edited fields are copied back. A load may have finished during the await, and
    // assigning the whole of `edited` would bring back the balance from before it.
    m_customer.name = edited.name;
    m_customer.phone = edited.phone;
    m_customer.address = edited.address;
    emit accountChanged();
    if (m_navigator) m_navigator->closeTopRoute();
    // afterWrite() is not used: the edit changes no ledger row or invoice, so there is nothing to
    // recalculate or reload.
    emit storeChanged();
    if (m_refreshOthers) m_refreshOthers();
    m_messages.show(kDone, QStringLiteral("تم تحديث بيانات العميل بنجاح"), Tone::Success);
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error updating customer:" << ControllerFailures::text(error);
    if (self)
      m_messages.show(kError, QStringLiteral("فشل تحديث بيانات العميل: ") + ControllerFailures::text(error),
                      Tone::Error);
  }
  co_return false;
}

QString CustomerDetailsController::deleteConfirmationText() const {
  return PersonDeletion::confirmation(true, m_customer.name);
}

// Deletion needs the vault permission and is decided on figures fetched from the store now, not on
// those on screen.
QCoro::Task<bool> CustomerDetailsController::deleteCustomer() {
  if (!m_customer.id || !allowed(kVault)) co_return false;
  const QString id = *m_customer.id;
  QPointer<CustomerDetailsController> self(this);
  try {
    const double balance = co_await m_repository.recalculatePersonBalance(id);
    // False here, because nothing has been deleted yet; after deletePerson() the same test answers
    // true.
    if (!self) co_return false;
    const QList<SaleModel> sales = co_await m_repository.getSales(id);
    if (!self) co_return false;
    // Done before the refusal is decided, so the balance on screen agrees with the one the refusal
    // is based on.
    m_customer.balance = balance;
    emit accountChanged();
    // Returns, quotations and archived sales are left out, so they do not count as invoices in the
    // refusal.
    const auto live = std::count_if(sales.begin(), sales.end(), countsAsInvoice);
    if (const std::optional<QString> refused = PersonDeletion::refusal(true, balance, live)) {
      m_messages.show(kAlert, *refused, Tone::Warning);
      co_return false;
    }
    co_await m_repository.deletePerson(id);
    if (!self) co_return true;
    emit storeChanged();
    if (m_refreshOthers) m_refreshOthers();
    m_messages.show(kSuccess, QStringLiteral("تم حذف العميل بنجاح"), Tone::Success);
    // Comes last, after the other screens were told and the message was shown, because the screens
    // of this account close on it.
    emit customerDeleted();
    co_return true;
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error deleting customer:" << ControllerFailures::text(error);
    if (self)
      m_messages.show(kError, QStringLiteral("فشل حذف العميل: ") + ControllerFailures::text(error), Tone::Error);
  }
  co_return false;
}

// Statements and printing --------------------------------------------------------------------------------------------

AccountStatement CustomerDetailsController::statement(const std::optional<Period>& period) const {
  // Built from m_ledger, not the listed rows, so the small hidden amounts are included and the
  // figures can add up to the balance. It reads nothing from the store and reflects the last load
  // that was shown.
  return AccountStatements::build(m_customer.openingBalance, CustomerStatement::items(m_sales, m_ledger),
                                  CustomerStatement::returns(m_sales), period);
}

double CustomerDetailsController::calculateBalanceBefore(const DateTime& moment) const {
  // Uses the same opening balance and items as statement(), so the two agree on what moves the
  // balance.
  return AccountStatements::balanceBefore(m_customer.openingBalance, CustomerStatement::items(m_sales, m_ledger),
                                          moment);
}

QCoro::Task<> CustomerDetailsController::printAccountStatement(std::optional<Period> period) {
  QPointer<CustomerDetailsController> self(this);
  try {
    // Thrown into the catch below, so missing printing and a failed print end alike: the user sees
    // one fixed message and the reason goes to the log.
    if (!m_documents) throw AppError(kNoPrinting);
    const AccountStatement built = statement(period);
    co_await m_documents->showStatement(m_customer, period, built);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error printing account statement:" << ControllerFailures::text(error);
    if (self) m_messages.show(kError, QStringLiteral("فشل إنشاء كشف الحساب"), Tone::Error);
  }
}

// Matches by id, not by the whole sale, so an invoice whose figures changed in a reload is still
// found and taken out. Selecting the same invoice twice leaves it unselected.
void CustomerDetailsController::toggleInvoiceSelection(const SaleModel& sale) {
  const auto found = std::find_if(m_selectedInvoices.begin(), m_selectedInvoices.end(),
                                  [&sale](const SaleModel& selected) { return selected.id == sale.id; });
  if (found != m_selectedInvoices.end())
    m_selectedInvoices.erase(found);
  else
    m_selectedInvoices << sale;
  emit selectionChanged();
}

QCoro::Task<> CustomerDetailsController::printSelectedInvoices() {
  if (m_selectedInvoices.isEmpty()) {
    m_messages.show(kAlert, QStringLiteral("يرجى اختيار فواتير للطباعة أولاً"), Tone::Warning);
    co_return;
  }
  QPointer<CustomerDetailsController> self(this);
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    // A copy, since the user can change the selection while the lines are being read, and a loop
    // over the member would then break.
    QList<SaleModel> selected = m_selectedInvoices;
    // Prints from oldest to newest whatever the order of picking; invoices with equal dates keep
    // the order in which they were picked.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const SaleModel& a, const SaleModel& b) { return a.date < b.date; });
    QList<CustomerDocuments::InvoiceWithLines> invoices;
    for (const SaleModel& sale : selected) {
      QList<SaleItemModel> lines = co_await getInvoiceItems(sale.id.value_or(QString()));
      // Needed in each round, because the next one calls a member function again.
      if (!self) co_return;
      invoices << CustomerDocuments::InvoiceWithLines{sale, lines};
    }
    co_await m_documents->showSelectedInvoices(m_customer, invoices);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error printing selected invoices:" << ControllerFailures::text(error);
    if (self) m_messages.show(kError, QStringLiteral("فشل طباعة الفواتير المحددة"), Tone::Error);
  }
}

// A failed read is logged and gives an empty list instead of throwing, so it does not reach the
// catch of the print methods.
QCoro::Task<QList<SaleItemModel>> CustomerDetailsController::getInvoiceItems(QString saleId) {
  try {
    co_return co_await m_repository.getSaleItems(saleId);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error fetching invoice items:" << ControllerFailures::text(error);
  }
  co_return QList<SaleItemModel>();
}

std::optional<double> CustomerDetailsController::previousBalanceOf(const SaleModel& sale) const {
  // The setting hides the figure on the printed invoice; without a settings service it is shown.
  if (m_settings && !m_settings->showCurrentBalanceInInvoice()) return std::nullopt;
  return sale.previousBalance;
}

QCoro::Task<> CustomerDetailsController::printInvoice(SaleModel sale) {
  QPointer<CustomerDetailsController> self(this);
  try {
    if (!m_invoices) throw AppError(kNoPrinting);
    QList<SaleItemModel> lines = co_await getInvoiceItems(sale.id.value_or(QString()));
    if (!self) co_return;
    // Read again so that the print carries the customer as stored now; the record on screen serves
    // when the store has none.
    const std::optional<PersonModel> stored = co_await m_repository.getPerson(m_customer.id.value_or(QString()));
    if (!self) co_return;
    const std::optional<PersonModel> customer = stored ? stored : std::optional<PersonModel>(m_customer);
    co_await m_invoices->showInvoice(customer, lines, sale, previousBalanceOf(sale));
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error printing invoice:" << ControllerFailures::text(error);
    if (self) m_messages.show(kError, QStringLiteral("فشل طباعة الفاتورة"), Tone::Error);
  }
}

QCoro::Task<> CustomerDetailsController::printThermalInvoice(SaleModel sale) {
  QPointer<CustomerDetailsController> self(this);
  try {
    if (!m_invoices) throw AppError(kNoPrinting);
    QList<SaleItemModel> lines = co_await getInvoiceItems(sale.id.value_or(QString()));
    if (!self) co_return;
    const std::optional<PersonModel> stored = co_await m_repository.getPerson(m_customer.id.value_or(QString()));
    if (!self) co_return;
    const std::optional<PersonModel> customer = stored ? stored : std::optional<PersonModel>(m_customer);
    co_await m_invoices->printReceipt(customer, lines, previousBalanceOf(sale), sale);
  } catch (const std::exception& error) {
    qCWarning(lcUi).noquote() << "[CustomerDetailsController]"
                              << "Error in printThermalInvoice:" << ControllerFailures::text(error);
    // Unlike the ordinary invoice print, this adds the reason to the message shown.
    if (self)
      m_messages.show(kError, QStringLiteral("فشل طباعة الفاتورة حرارياً: ") + ControllerFailures::text(error),
                      Tone::Error);
  }
}

QCoro::Task<> CustomerDetailsController::printTransaction(VaultTransactionModel row) {
  QPointer<CustomerDetailsController> self(this);
  try {
    if (!m_documents) throw AppError(kNoPrinting);
    // The voucher shows the balance the row left behind, not today's. If a payment left 300 and
    // the balance is now 450, it prints 300; the current balance is used only when the row has no
    // figure.
    const std::optional<double> remaining = row.balanceAfter ? row.balanceAfter : m_customer.balance;
    co_await m_documents->printVoucher(m_customer.name, remaining, row);
  } catch (const std::exception& error) {
    if (self)
      m_messages.show(kError, QStringLiteral("فشل في طباعة المعاملة: ") + ControllerFailures::text(error), Tone::Error);
  }
}

void CustomerDetailsController::setLoading(bool loading) {
  // Emits only on a real change, so bindings are not woken when the state is set to what it
  // already was.
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  emit busyChanged();
}
