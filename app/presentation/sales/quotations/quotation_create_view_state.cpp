/*
 * Backs the screen where a quotation is put together, turning the quotations controller's
 * products, cart and customers into rows and texts. Controller and currency signals are passed on
 * as this object's own, and productsChanged and cartChanged also rebuild the two row models. User
 * actions go the other way, into the controller, which owns the cart. Saving, clearing and leaving
 * run as coroutines that wait on the controller or on a dialog, so they guard against this object
 * being destroyed meanwhile.
 */
#include "presentation/sales/quotations/quotation_create_view_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"

QuotationCreateViewState::QuotationCreateViewState(QuotationScreenServices services, QObject* parent)
    : QObject(parent),
      m_quotations(services.quotations),
      m_currency(services.currency),
      m_navigator(services.navigator) {
  if (m_quotations) {
    connect(m_quotations, &QuotationsController::productsChanged, this, &QuotationCreateViewState::productsChanged);
    connect(m_quotations, &QuotationsController::cartChanged, this, &QuotationCreateViewState::cartChanged);
    connect(m_quotations, &QuotationsController::customersChanged, this, &QuotationCreateViewState::customersChanged);
    connect(m_quotations, &QuotationsController::busyChanged, this, &QuotationCreateViewState::savingChanged);
    detach(m_quotations->loadOnce(), lcUi(), QStringLiteral("QuotationCreateView load"));
  }
  // The rows and the total are formatted with the currency symbol, so a new currency must rebuild
  // both lists although no product or line has changed.
  if (m_currency) {
    connect(m_currency, &CurrencyService::currencyChanged, this, &QuotationCreateViewState::productsChanged);
    connect(m_currency, &CurrencyService::currencyChanged, this, &QuotationCreateViewState::cartChanged);
  }
  connect(this, &QuotationCreateViewState::productsChanged, this, &QuotationCreateViewState::showProducts);
  connect(this, &QuotationCreateViewState::cartChanged, this, &QuotationCreateViewState::showLines);
  // Fills the models with what the controller already holds. This also covers any signal sent by
  // the load above before the two rebuild connections existed.
  showProducts();
  showLines();
}

void QuotationCreateViewState::showProducts() {
  QList<QVariantMap> tiles;
  if (!m_quotations) return;
  for (const ProductModel& product : m_quotations->filteredProducts()) {
    // Joins what is present: category and unit give "category • unit", and a missing one leaves no
    // stray separator.
    QStringList detail;
    if (!product.category.isEmpty()) detail << product.category;
    if (!product.unit.value_or(QString()).isEmpty()) detail << *product.unit;
    tiles << QVariantMap{{QStringLiteral("name"), product.name},
                         {QStringLiteral("detail"), detail.join(QStringLiteral(" • "))},
                         {QStringLiteral("price"), amount(product.price)}};
  }
  m_products.setRows(std::move(tiles));
}

int QuotationCreateViewState::lineCount() const {
  return m_quotations ? m_quotations->totalItems() : 0;
}

void QuotationCreateViewState::showLines() {
  QList<QVariantMap> lines;
  if (!m_quotations) return;
  for (const CartItem& item : m_quotations->cart()->items())
    lines << QVariantMap{{QStringLiteral("name"), item.product.name},
                         {QStringLiteral("price"), amount(item.price)},
                         {QStringLiteral("quantity"), SmartFormatter::format(item.quantity)}};
  m_lines.setRows(std::move(lines));
}

QString QuotationCreateViewState::totalText() const {
  return amount(m_quotations ? m_quotations->cartTotal() : 0);
}

QString QuotationCreateViewState::reviewText() const {
  return QStringLiteral("مراجعة العرض (") + QString::number(lineCount()) + u')';
}

QStringList QuotationCreateViewState::customerNames() const {
  QStringList names;
  if (m_quotations)
    for (const PersonModel& customer : m_quotations->customers()) names << customer.name;
  return names;
}

// Looks the customer up by id, since the selection is not a position in the list. Returns -1 when
// nobody is selected or the selected customer is not in the list.
int QuotationCreateViewState::customerIndex() const {
  if (!m_quotations || !m_quotations->selectedCustomer()) return -1;
  const QList<PersonModel>& customers = m_quotations->customers();
  for (int i = 0; i < customers.size(); ++i)
    if (customers[i].id == m_quotations->selectedCustomer()->id) return i;
  return -1;
}

bool QuotationCreateViewState::saving() const {
  return m_quotations && m_quotations->isSaving();
}

void QuotationCreateViewState::addProduct(int row) {
  if (m_quotations) m_quotations->addProductAt(row);
}

void QuotationCreateViewState::openScanner() {
  if (m_quotations)
    detach(m_quotations->openBarcodeScanner(), lcUi(), QStringLiteral("QuotationCreateViewState scanner"));
}

// An index outside the list, such as -1, clears the selection. Otherwise the optional holds a
// copy, so the controller is not handed a reference into its own list.
void QuotationCreateViewState::chooseCustomer(int index) {
  if (!m_quotations) return;
  const QList<PersonModel>& customers = m_quotations->customers();
  m_quotations->selectCustomer(index >= 0 && index < customers.size() ? std::optional(customers[index]) : std::nullopt);
}

// Text that is not a whole number clears the validity: " 15 " sets 15 days, while an empty field
// or "7.5" sets none.
void QuotationCreateViewState::setValidityText(const QString& text) {
  if (!m_quotations) return;
  bool whole = false;
  const int days = text.trimmed().toInt(&whole);
  m_quotations->setValidityDays(whole ? std::optional(days) : std::nullopt);
}

// The sheet receives this same object, so what it changes lands in the same cart and refreshes
// this screen through the signals.
void QuotationCreateViewState::openReview() {
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("QuotationCartSheet"),
                                 {{QStringLiteral("createState"), QVariant::fromValue(this)}});
}

// A row outside the cart opens nothing, as the dialog would have no line to edit.
void QuotationCreateViewState::editPrice(int row) {
  if (m_navigator && m_quotations && row >= 0 && row < lineCount())
    m_navigator->showDialog(QStringLiteral("QuotationPriceDialog"),
                            {{QStringLiteral("createState"), QVariant::fromValue(this)}, {QStringLiteral("row"), row}});
}

QString QuotationCreateViewState::priceEditText(int row) const {
  if (!m_quotations || row < 0 || row >= lineCount()) return {};
  return SmartFormatter::formatEdit(m_quotations->cart()->at(row).price);
}

// Text that does not parse leaves the line's price as it was. The parse expects a point as the
// decimal sign: "12.5" is taken, "12,5" is ignored.
void QuotationCreateViewState::setPriceText(int row, const QString& text) {
  bool number = false;
  const double price = text.trimmed().toDouble(&number);
  if (number && m_quotations) m_quotations->setPrice(row, price);
}

void QuotationCreateViewState::save() {
  detach(saveQuotation(), lcUi(), QStringLiteral("QuotationCreateView save"));
}

// Closes the top route and announces success once the controller returns a saved sale. Without one
// it ends quietly, leaving the sheet and cart as they are.
QCoro::Task<> QuotationCreateViewState::saveQuotation() {
  if (!m_quotations) co_return;
  const AliveGuard self(this);
  // A local copy, because m_navigator cannot be read after the await if this object is gone; the
  // success message can then still be shown.
  QPointer<Navigator> navigator = m_navigator;
  QCoro::Task<std::optional<SaleModel>> saving = m_quotations->saveQuotation();
  const std::optional<SaleModel> saved = co_await std::move(saving);
  if (!saved) co_return;
  if (navigator) {
    navigator->closeTopRoute();
    navigator->showSnackbar(QStringLiteral("نجاح"), QStringLiteral("تم حفظ عرض السعر بنجاح"),
                            QStringLiteral("success"));
  }
  // Comes last and only if this object still exists, after the route on top has been closed.
  if (self) emit closeRequested();
}

void QuotationCreateViewState::askClear() {
  detach(confirmClear(), lcUi(), QStringLiteral("QuotationCreateView clear"));
}

QCoro::Task<> QuotationCreateViewState::confirmClear() {
  // Held locally so that nothing of this object is read after the answer; the cart is cleared even
  // if the screen has closed, provided the controller is alive.
  QPointer<QuotationsController> quotations = m_quotations;
  QCoro::Task<bool> asked = ask(QStringLiteral("تفريغ السلة"),
                                QStringLiteral("هل أنت متأكد من حذف جميع المنتجات من السلة؟"), QStringLiteral("تفريغ"));
  if (co_await std::move(asked) && quotations) quotations->clearCart();
}

// With an empty cart there is nothing to lose, so the screen closes without a question.
void QuotationCreateViewState::leave() {
  if (lineCount() == 0) {
    emit closeRequested();
    return;
  }
  detach(confirmLeave(), lcUi(), QStringLiteral("QuotationCreateView leave"));
}

QCoro::Task<> QuotationCreateViewState::confirmLeave() {
  const AliveGuard self(this);
  QCoro::Task<bool> asked = ask(
      QStringLiteral("تنبيه"), QStringLiteral("هل أنت متأكد من الخروج؟ سيتم فقدان التغييرات."), QStringLiteral("خروج"));
  // The guard must be tested before m_quotations is read, as the screen may have been destroyed
  // while the dialog was open.
  if (!co_await std::move(asked) || !self) co_return;
  // The cart lives in the controller and would otherwise outlast this screen, keeping the lines
  // the user agreed to lose.
  if (m_quotations) m_quotations->clearCart();
  emit closeRequested();
}

// Shows the confirm dialog and waits for its answer. Without a navigator the answer is no, so
// nothing is cleared or left unasked; a dialog that returns no value also counts as no. Members
// are read only before the wait, which lets the callers outlive this object.
QCoro::Task<bool> QuotationCreateViewState::ask(QString title, QString message, QString confirmText) {
  if (!m_navigator) co_return false;
  QCoro::Task<QVariant> asked =
      m_navigator->openDialog(QStringLiteral("ConfirmDialog"), {{QStringLiteral("title"), title},
                                                                {QStringLiteral("message"), message},
                                                                {QStringLiteral("confirmText"), confirmText},
                                                                {QStringLiteral("destructive"), true}});
  co_return (co_await std::move(asked)).toBool();
}

// Shared by the product prices, the line prices and the total, so they all carry the same symbol,
// or an empty one without a currency service.
QString QuotationCreateViewState::amount(double value) const {
  return SmartFormatter::formatAmount(value, m_currency ? m_currency->currencySymbol() : QString());
}
