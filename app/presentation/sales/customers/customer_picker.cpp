/*
 * Turns the filtered customers into display rows and passes typing and choices back to the sales
 * controller. The search text and the filtered list live in SaleCustomers: a keystroke goes
 * through setSearch() to it, and its customersChanged comes back as rowsChanged, which runs
 * showRows(). The controller, currency service and navigator are held by guarded pointers that
 * turn null when their object is destroyed, so methods test them before use.
 */
#include "presentation/sales/customers/customer_picker.h"

#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/widgets/dialogs/person_entry_form.h"
#include "services/rules/vault_ledger.h"
#include "services/settings/currency_service.h"

CustomerPicker::CustomerPicker(SalesController& sales, CurrencyService* currency, Navigator* navigator, QObject* parent)
    : QObject(parent), m_sales(&sales), m_currency(currency), m_navigator(navigator) {
  connect(sales.saleCustomers(), &SaleCustomers::customersChanged, this, &CustomerPicker::rowsChanged);
  connect(&sales, &SalesController::checkoutChanged, this, &CustomerPicker::rowsChanged);
  // The picker listens to its own signal, so one emission both rebuilds the rows and tells QML to
  // read the search again.
  connect(this, &CustomerPicker::rowsChanged, this, &CustomerPicker::showRows);
  showRows();
}

void CustomerPicker::open(SalesController& sales, CurrencyService* currency, Navigator* navigator) {
  if (!navigator) return;
  // Cleared before the picker is made, so the rows its constructor fills are already unfiltered.
  sales.saleCustomers()->setCustomerSearch({});
  navigator->showBottomSheet(
      QStringLiteral("CustomerPickerSheet"),
      {{QStringLiteral("picker"), QVariant::fromValue(new CustomerPicker(sales, currency, navigator))}});
}

void CustomerPicker::showRows() {
  QList<QVariantMap> rows;
  // With the controller gone the rows already shown stay as they are.
  if (!m_sales) return;
  const QString symbol = m_currency ? m_currency->currencySymbol() : QString();
  // Two empty optionals compare equal, so the has_value() test below is what keeps customers
  // without an id from being marked when nobody is selected.
  const std::optional<QString> selected =
      m_sales->selectedCustomer() ? m_sales->selectedCustomer()->id : std::optional<QString>();
  for (const PersonModel& customer : m_sales->saleCustomers()->filteredCustomers()) {
    // Trimmed for the initial only: " ali" gives "A" and a name of spaces gives none, while the
    // row keeps the name as stored.
    const QString name = customer.name.trimmed();
    QString balance = SmartFormatter::format(customer.balance);
    if (!symbol.isEmpty()) balance += u' ' + symbol;
    rows << QVariantMap{{QStringLiteral("customerId"), customer.id.value_or(QString())},
                        {QStringLiteral("name"), customer.name},
                        {QStringLiteral("phone"), customer.phone},
                        {QStringLiteral("initial"), name.isEmpty() ? QString() : name.left(1).toUpper()},
                        {QStringLiteral("balanceText"), balance},
                        {QStringLiteral("owes"), customer.balance > 0},
                        {QStringLiteral("selected"), selected.has_value() && customer.id == selected}};
  }
  m_rows.setRows(std::move(rows));
}

QString CustomerPicker::search() const {
  return m_sales ? m_sales->saleCustomers()->customerSearch() : QString();
}

void CustomerPicker::setSearch(const QString& text) {
  if (m_sales) m_sales->saleCustomers()->setCustomerSearch(text);
}

namespace {

// The quick customer stored and made the cart's customer.
QCoro::Task<bool> addQuickCustomer(QPointer<SalesController> sales, PersonEntryForm::Entry entry) {
  if (!sales) co_return false;
  co_await sales->addQuickCustomer(entry.address, entry.name, entry.phone, entry.openingBalance);
  co_return true;
}

}  // namespace

PersonEntryForm* newQuickCustomerForm(SalesController& sales, Navigator* navigator, QObject* parent) {
  // The form calls this later, so it captures a guarded pointer; if the controller has gone by
  // then, the entry is not stored and the answer is false.
  return new PersonEntryForm(
      VaultLedger::kCustomer,
      [sales = QPointer(&sales)](PersonEntryForm::Entry entry) { return addQuickCustomer(sales, std::move(entry)); },
      navigator, parent);
}

// Searches the whole list, not the filtered one, so a search changed meanwhile does not matter. An
// unknown id leaves the cart's customer unchanged.
void CustomerPicker::choose(const QString& id) {
  if (!m_sales) return;
  for (const PersonModel& customer : m_sales->saleCustomers()->customers())
    if (customer.id == id) m_sales->setSelectedCustomer(customer);
}

void CustomerPicker::newCustomer() {
  if (m_sales && m_navigator)
    m_navigator->showBottomSheet(
        QStringLiteral("QuickCustomerSheet"),
        {{QStringLiteral("form"), QVariant::fromValue(newQuickCustomerForm(*m_sales, m_navigator))}});
}
