/*
 * Turns the sales controller's cart and checkout into the texts, tiers and actions of the checkout
 * sheet. It keeps no copy of the sale: getters read the controller afresh, and a change there
 * raises one signal that makes the bindings ask again. Edits go back through the controller or
 * through dialogs. Work that waits for a dialog or a save holds guarded pointers, because the
 * sheet or the controller may be gone when it resumes.
 */
#include "presentation/sales/pos/checkout_state.h"

#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/customers/customer_picker.h"
#include "presentation/sales/pos/line_edit.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/printing/post_sale_options.h"
#include "services/settings/currency_service.h"

namespace {
constexpr double kTierTolerance = 0.01;
}

CheckoutState::CheckoutState(SalesController& sales, CurrencyService* currency, Navigator* navigator, QObject* parent,
                             LinkOpener* links)
    : QObject(parent), m_sales(&sales), m_currency(currency), m_navigator(navigator), m_links(links) {
  // The functions that take a row have no notify signal of their own; a binding that also reads
  // the revision runs again when it grows.
  const auto bump = [this] {
    ++m_revision;
    emit changed();
  };
  connect(&sales, &SalesController::checkoutChanged, this, bump);
  // A line replaced in place raises dataChanged on the cart model, so it is listened to beside the
  // controller's own signal.
  connect(sales.cart(), &QAbstractItemModel::dataChanged, this, bump);
}

QObject* CheckoutState::sales() const {
  return m_sales;
}

QAbstractItemModel* CheckoutState::cart() const {
  return m_sales ? m_sales->cart() : nullptr;
}

QString CheckoutState::currency() const {
  return m_currency ? m_currency->currencySymbol() : QString();
}

QString CheckoutState::amount(double value) const {
  return SmartFormatter::formatAmount(value, currency());
}

QString CheckoutState::dateText() const {
  return m_sales ? SmartFormatter::screenDate(m_sales->effectiveSaleDate()) : QString();
}

bool CheckoutState::dateChosen() const {
  return m_sales && m_sales->isCustomDate();
}

void CheckoutState::pickDate() {
  detach(askDate(m_sales, m_navigator), lcUi(), QStringLiteral("The checkout's date"));
}

// The picker opens on the date shown; the day chosen takes the current time of day.
QCoro::Task<> CheckoutState::askDate(QPointer<SalesController> sales, QPointer<Navigator> navigator) {
  if (!sales || !navigator) co_return;
  const QVariantMap properties{
      {QStringLiteral("title"), QStringLiteral("تاريخ الفاتورة")},
      {QStringLiteral("selectedDate"), sales->effectiveSaleDate().toQDateTime().date().toString(Qt::ISODate)}};
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  // The controller may have gone while the picker was open, and a dismissed picker brings no valid
  // value; either way the date stays as it was.
  if (!sales || !picked.isValid()) co_return;
  const QDate day = QDate::fromString(picked.toString(), Qt::ISODate);
  if (!day.isValid()) co_return;
  // Rebuilt from whole seconds, which drops the milliseconds.
  const QTime time = Clock::now().time();
  sales->setSaleDate(DateTime::fromQDateTime(QDateTime(day, QTime(time.hour(), time.minute(), time.second()))));
}

bool CheckoutState::hasCustomer() const {
  return m_sales && m_sales->selectedCustomer().has_value();
}

QString CheckoutState::customerName() const {
  return hasCustomer() ? m_sales->selectedCustomer()->name : QStringLiteral("اختر العميل");
}

QString CheckoutState::customerPhone() const {
  if (!hasCustomer()) return {};
  const QString phone = m_sales->selectedCustomer()->phone;
  return phone.isEmpty() ? QStringLiteral("بدون رقم هاتف") : phone;
}

QString CheckoutState::customerBalance() const {
  return hasCustomer() ? QStringLiteral("الرصيد: ") + amount(m_sales->selectedCustomer()->balance) : QString();
}

bool CheckoutState::customerOwes() const {
  return hasCustomer() && m_sales->selectedCustomer()->balance > 0;
}

double CheckoutState::subtotal() const {
  return m_sales ? m_sales->cartTotal() : 0;
}

// A percent discount is taken from the subtotal, so 10 on 250 gives 25; of any other type, the
// figure is itself the amount.
double CheckoutState::discountAmount() const {
  if (!m_sales) return 0;
  return m_sales->discountType() == QLatin1String("percent") ? m_sales->discount() / 100 * subtotal()
                                                             : m_sales->discount();
}

// A discount above the subtotal gives 0, not a negative total: 300 off 250 leaves nothing to pay.
double CheckoutState::finalTotal() const {
  return std::max(subtotal() - discountAmount(), 0.0);
}

QString CheckoutState::subtotalText() const {
  return amount(subtotal());
}

QString CheckoutState::discountLabel() const {
  if (m_sales && m_sales->discountType() == QLatin1String("percent") && m_sales->discount() > 0)
    return QStringLiteral("الخصم (") + SmartFormatter::format(m_sales->discount()) + QStringLiteral("%)");
  return QStringLiteral("الخصم");
}

QString CheckoutState::discountAmountText() const {
  return QStringLiteral("- ") + amount(discountAmount());
}

QString CheckoutState::finalText() const {
  return amount(finalTotal());
}

QString CheckoutState::paidText() const {
  return amount(m_sales ? m_sales->amountPaid() : 0);
}

// Paying more than the total shows 0 remaining: 100 paid on 80 is not shown as -20.
QString CheckoutState::remainingText() const {
  return amount(std::max(finalTotal() - (m_sales ? m_sales->amountPaid() : 0), 0.0));
}

// Removed lines' delegates may ask once more with a stale or negative row.
const CartItem* CheckoutState::lineAt(int row) const {
  // Null for a row outside the cart, which callers must check. The pointer leads into the cart's
  // own list, so use it at once and do not keep it past a change of the cart.
  return m_sales && row >= 0 && row < m_sales->totalItems() ? &m_sales->cart()->at(row) : nullptr;
}

QString CheckoutState::quantityText(int row) const {
  const CartItem* line = lineAt(row);
  return line ? SmartFormatter::format(line->quantity) : QString();
}

bool CheckoutState::isCartonLine(int row) const {
  const CartItem* line = lineAt(row);
  return line && line->isSubUnit;
}

// The label saved with the line comes first, then the carton's label for a carton line, then the
// product's unit, and last a general word for a piece.
QString CheckoutState::unitBadge(int row) const {
  const CartItem* line = lineAt(row);
  if (!line) return {};
  if (line->unitName && !line->unitName->isEmpty()) return *line->unitName;
  if (line->isSubUnit) return line->cartonLabel();
  const QString unit = line->product.unit.value_or(QString());
  return unit.isEmpty() ? QStringLiteral("قطعة") : unit;
}

// Catalogue prices are per base unit, so a carton line multiplies them by its factor: a retail
// price of 5 with 12 to the carton is offered as 60. Retail is always listed; the other two appear
// only with a price above zero.
QList<CheckoutState::Tier> CheckoutState::tiers(const CartItem& line) {
  const int m = line.isSubUnit ? line.factor() : 1;
  QList<Tier> tiers{{QStringLiteral("retail"), QStringLiteral("تجزئة"), line.product.price * m}};
  if (line.product.priceHalfWholesale > 0)
    tiers << Tier{QStringLiteral("half_wholesale"), QStringLiteral("نصف جملة"), line.product.priceHalfWholesale * m};
  if (line.product.priceWholesale > 0)
    tiers << Tier{QStringLiteral("wholesale"), QStringLiteral("جملة"), line.product.priceWholesale * m};
  return tiers;
}

// The selected mark compares prices and does not read the line's priceType, so a price typed by
// hand that equals a tier highlights that tier.
QVariantList CheckoutState::tiersOf(int row) const {
  QVariantList rows;
  const CartItem* line = lineAt(row);
  if (!line) return rows;
  for (const Tier& tier : tiers(*line))
    rows << QVariantMap{{QStringLiteral("key"), tier.key},
                        {QStringLiteral("label"), tier.label},
                        {QStringLiteral("priceText"), amount(tier.price)},
                        {QStringLiteral("selected"), std::abs(line->price - tier.price) < kTierTolerance}};
  return rows;
}

// The reverse of the tiers' selected mark, with the same tolerance, so the custom chip lights up
// only when no tier does.
bool CheckoutState::customSelected(int row) const {
  const CartItem* line = lineAt(row);
  if (!line) return false;
  const QList<Tier> offered = tiers(*line);
  return std::none_of(offered.begin(), offered.end(),
                      [&](const Tier& tier) { return std::abs(line->price - tier.price) < kTierTolerance; });
}

QString CheckoutState::customText(int row) const {
  // customSelected is true only for a row that exists on a live controller, which makes the direct
  // access to the cart here valid.
  return customSelected(row) ? SmartFormatter::format(m_sales->cart()->at(row).price) : QStringLiteral("مخصص");
}

void CheckoutState::chooseTier(int row, const QString& key) {
  if (m_sales) m_sales->setPriceTier(row, key);
}

void CheckoutState::editQuantity(int row) {
  if (m_sales) LineEdit::open(*m_sales, row, LineEdit::Field::Quantity, m_navigator);
}

void CheckoutState::editPrice(int row) {
  if (m_sales) LineEdit::open(*m_sales, row, LineEdit::Field::Price, m_navigator);
}

void CheckoutState::chooseCustomer() {
  if (m_sales) CustomerPicker::open(*m_sales, m_currency, m_navigator);
}

void CheckoutState::clearCustomer() {
  if (m_sales) m_sales->setSelectedCustomer(std::nullopt);
}

bool CheckoutState::clearCart() {
  if (!m_sales) return true;
  // A refusal means a saved sale is being edited: the question is then asked in the background,
  // and false keeps the sheet open meanwhile.
  if (m_sales->clearCart()) return true;
  detach(askToClearEdit(m_sales, m_navigator), lcUi(),
         QStringLiteral("The checkout's question before clearing an edit"));
  return false;
}

// Static, with its pointers passed by value, so the question can outlive the sheet that asked it.
QCoro::Task<bool> CheckoutState::askToClearEdit(QPointer<SalesController> sales, QPointer<Navigator> navigator) {
  if (!navigator) co_return false;
  // GCC 12: named first.
  const QVariantMap question{
      {QStringLiteral("title"), QStringLiteral("إفراغ السلة")},
      {QStringLiteral("message"), QStringLiteral("أنت تعدل فاتورة محفوظة. هل تريد إفراغ السلة وإلغاء التعديل؟")}};
  auto asked = navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asked);
  // A dismissed dialog returns an empty value, which reads as false and keeps the cart.
  if (!sales || !answer.toBool()) co_return false;
  // The true tells the controller that the user has agreed, so the edit is ended along with the
  // cart.
  co_return sales->clearCart(true);
}

void CheckoutState::confirm() {
  detach(handleConfirm(), lcUi(), QStringLiteral("The checkout's confirm"));
}

QCoro::Task<> CheckoutState::handleConfirm() {
  const AliveGuard self(this);
  // What the post-sale dialog needs, taken before the awaits: the sheet may be dismissed while the sale is saved.
  QPointer<SalesController> sales = m_sales;
  QPointer<Navigator> navigator = m_navigator;
  QPointer<CurrencyService> currency = m_currency;
  QPointer<LinkOpener> links = m_links;
  // An empty cart or a save already running ends here, so a second tap on confirm does not save
  // the sale twice.
  if (!sales || sales->totalItems() == 0 || sales->isProcessing()) co_return;
  // Copied before the save, so the dialog gets the customer chosen at confirm whatever the
  // controller's selection is afterwards.
  const std::optional<PersonModel> customer = sales->selectedCustomer();
  const std::optional<SaleModel> sale = co_await sales->completeSale();
  if (!sale || !sales) co_return;
  const QList<SaleItemModel> lines = co_await sales->getSaleItems(sale->id.value_or(QString()));
  if (!sales) co_return;
  // Created without a parent: it goes to the dialog when there is a navigator and is deleted below
  // when there is none.
  auto* options = new PostSaleOptions(*sales, *sale, customer, lines, currency, navigator, links);
  // The sheet may have been dismissed during the save; only the signal needs it, and the dialog
  // opens regardless. The signal goes first, so the sheet can close before the dialog appears.
  if (self) emit saved();
  if (navigator)
    navigator->showDialog(QStringLiteral("PostSaleDialog"),
                          {{QStringLiteral("options"), QVariant::fromValue(options)}});
  else
    delete options;
}
