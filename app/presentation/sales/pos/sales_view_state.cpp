/*
 * Turns the state of the sales controller, settings, currency and warehouses into values a QML
 * screen can bind to, and turns the screen's taps into calls on them. It keeps no cart or choice
 * of its own: getters read the services afresh, and the constructor relays their change signals so
 * that bindings read again. The services are held through QPointer, so a destroyed one reads as
 * null, and the getters then fall back to a neutral value while actions do nothing. Sheets receive
 * a state object made for that opening, which works on the same sales controller.
 */
#include "presentation/sales/pos/sales_view_state.h"

#include <QJsonValue>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/warehouses/warehouse_controller.h"
#include "presentation/sales/catalogue/product_grid_model.h"
#include "presentation/sales/pos/checkout_state.h"
#include "presentation/sales/pos/line_edit.h"
#include "presentation/sales/pos/quick_sale_form.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/sales/pos/unit_choice.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {
// Both widths belong to the narrower band: exactly 800 still adds no columns and exactly 1200
// still adds two.
constexpr double kNarrowWidth = 800;
constexpr double kMediumWidth = 1200;
}  // namespace

SalesViewState::SalesViewState(SalesController* sales, AuthService* auth, SettingsService* settings,
                               CurrencyService* currency, Navigator* navigator, WarehouseController* warehouses,
                               LinkOpener* links, QObject* parent)
    : QObject(parent),
      m_sales(sales),
      m_auth(auth),
      m_settings(settings),
      m_currency(currency),
      m_navigator(navigator),
      m_warehouses(warehouses),
      m_links(links) {
  if (m_warehouses) {
    connect(m_warehouses, &WarehouseController::warehousesChanged, this, &SalesViewState::warehousesChanged);
    // The catalogue is the receiver here, so it follows a change of the selling warehouse itself
    // and the connection ends with the catalogue rather than with this object.
    if (m_sales)
      connect(m_warehouses, &WarehouseController::warehousesChanged, m_sales->catalogue(),
              &SaleCatalogue::followSellingWarehouse);
  }
  if (m_sales) {
    // The grid model takes the controller by reference, so it is built only when there is one;
    // without it products() is null and taps are ignored.
    m_products = std::make_unique<ProductGridModel>(*m_sales, m_settings);
    // Two sources feed one signal: checkoutChanged covers the totals and edit mode, dataChanged
    // covers a change inside an existing cart line. One action may raise both, which only makes
    // the bindings read again.
    connect(m_sales, &SalesController::checkoutChanged, this, &SalesViewState::cartChanged);
    connect(m_sales->cart(), &QAbstractItemModel::dataChanged, this, &SalesViewState::cartChanged);
  }
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &SalesViewState::canSellChanged);
  if (m_settings) connect(m_settings, &SettingsService::posLayoutModeChanged, this, &SalesViewState::layoutModeChanged);
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &SalesViewState::currencyChanged);
}

// Defined here because unique_ptr needs the complete ProductGridModel to delete it, and the header
// only declares that class.
SalesViewState::~SalesViewState() = default;

QObject* SalesViewState::sales() const {
  return m_sales;
}

QAbstractItemModel* SalesViewState::products() const {
  return m_products.get();
}

QAbstractItemModel* SalesViewState::cart() const {
  return m_sales ? m_sales->cart() : nullptr;
}

// Without an auth service the answer is no, so the gate stays closed rather than falling back to a
// permissive default.
bool SalesViewState::canSell() const {
  return m_sales && m_auth && m_auth->hasPermission(kSalesPermission);
}

QString SalesViewState::layoutMode() const {
  return m_settings ? m_settings->posLayoutMode() : QStringLiteral("grid3");
}

void SalesViewState::setLayoutMode(const QString& mode) {
  if (m_settings) m_settings->setPosLayoutMode(mode);
}

QString SalesViewState::currency() const {
  return m_currency ? m_currency->currencySymbol() : QString();
}

QString SalesViewState::totalText() const {
  return m_sales ? amount(m_sales->cartTotal()) : QString();
}

int SalesViewState::lineCount() const {
  return m_sales ? m_sales->totalItems() : 0;
}

bool SalesViewState::editing() const {
  return m_sales && m_sales->isEditMode();
}

bool SalesViewState::showsWarehouses() const {
  return m_warehouses && m_warehouses->warehouses().size() > 1;
}

// The names keep the order and length of warehouses(), because warehouseIndex and chooseWarehouse
// use a position in this list as a position in that one. Filtering or sorting here alone would
// select the wrong warehouse.
QStringList SalesViewState::warehouseNames() const {
  QStringList names;
  if (!m_warehouses) return names;
  for (const WarehouseModel& warehouse : m_warehouses->warehouses())
    names << (warehouse.isDefault ? warehouse.name + QStringLiteral(" (الافتراضي)") : warehouse.name);
  return names;
}

int SalesViewState::warehouseIndex() const {
  if (!m_warehouses || !m_warehouses->selectedWarehouse()) return 0;
  const qsizetype at = m_warehouses->warehouses().indexOf(*m_warehouses->selectedWarehouse());
  // indexOf gives -1 when the selected warehouse is no longer in the list; the first entry is then
  // shown, as it is when nothing is selected.
  return at < 0 ? 0 : int(at);
}

void SalesViewState::chooseWarehouse(int index) {
  // A selector may report -1 for no choice, or an index from before the list shrank; both are
  // dropped and the selection stays.
  if (!m_warehouses || index < 0 || index >= m_warehouses->warehouses().size()) return;
  m_warehouses->selectWarehouse(m_warehouses->warehouses()[index]);
}

// The keys are what setLayoutMode stores and what the sizing functions below compare with, so a
// renamed key must change there too. "list" has no case of its own in them and gets the "grid3"
// measures.
QVariantList SalesViewState::layoutChoices() {
  const auto choice = [](const char* key, const QString& label, const QString& icon) {
    return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("icon"), icon}};
  };
  return {choice("grid3", QStringLiteral("شبكة (3)"), QStringLiteral("\ue8f0")),
          choice("grid2", QStringLiteral("شبكة (2)"), QStringLiteral("\ue8f1")),
          choice("grid4", QStringLiteral("شبكة (4)"), QStringLiteral("\ue3ea")),
          choice("list", QStringLiteral("قائمة"), QStringLiteral("\ue896"))};
}

QVariantList SalesViewState::sortChoices() {
  const auto choice = [](const char* key, const QString& label, const QString& icon) {
    return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("icon"), icon}};
  };
  return {choice("name_asc", QStringLiteral("الاسم (أ-ي)"), QStringLiteral("\ue164")),
          choice("name_desc", QStringLiteral("الاسم (ي-أ)"), QStringLiteral("\ue164")),
          choice("price_asc", QStringLiteral("السعر (الأقل أولاً)"), QStringLiteral("\ue5db")),
          choice("price_desc", QStringLiteral("السعر (الأعلى أولاً)"), QStringLiteral("\ue5d8")),
          choice("stock_desc", QStringLiteral("المخزون (الأكثر توفراً)"), QStringLiteral("\ue1db")),
          choice("stock_asc", QStringLiteral("المخزون (الأقل توفراً)"), QStringLiteral("\ue1db"))};
}

void SalesViewState::setSortOption(const QString& option) {
  if (m_sales) m_sales->catalogue()->setSortOption(option);
}

void SalesViewState::openArrangement() {
  // The sheet gets this object itself, so a choice made there goes through the same setters and
  // shows on the screen through the same signals.
  if (m_navigator)
    m_navigator->showBottomSheet(QStringLiteral("ArrangementSheet"),
                                 {{QStringLiteral("viewState"), QVariant::fromValue(this)}});
}

// For example, "grid4" in a window 1000 wide gives 4 + 2 = 6 columns, and "grid2" at 1300 gives 2
// + 3 = 5.
int SalesViewState::columnsFor(const QString& layout, double windowWidth) {
  const int base = layout == QLatin1String("grid2") ? 2 : layout == QLatin1String("grid4") ? 4 : 3;
  const int bonus = windowWidth <= kNarrowWidth ? 0 : windowWidth <= kMediumWidth ? 2 : 3;
  return base + bonus;
}

int SalesViewState::spacingFor(const QString& layout) {
  return layout == QLatin1String("grid4") ? 8 : 12;
}

// A smaller ratio makes a taller cell: 200 wide is 250 high at 0.8 but about 278 at 0.72, so the
// narrow cells of "grid4" gain height.
double SalesViewState::aspectFor(const QString& layout) {
  return layout == QLatin1String("grid2") ? 0.8 : layout == QLatin1String("grid4") ? 0.72 : 0.75;
}

QString SalesViewState::amount(double value) const {
  return SmartFormatter::formatAmount(value, currency());
}

QString SalesViewState::quantityText(double value) {
  return SmartFormatter::formatQuantity(value);
}

// A conversion factor above 1 decides at once; otherwise the unit's wording does. The card also
// accepts a sub-unit name that is not blank, which the list ignores, while the list knows more
// packaging words. A product with factor 1, unit "جالون" and no sub-unit therefore opens the sheet
// from the list but goes straight into the cart from a card.
bool SalesViewState::opensUnitSheet(const ProductModel& product, bool fromList) {
  if (product.conversionFactor > 1) return true;
  const QString unit = product.unit.value_or(QString());
  if (fromList)
    return unit.contains(QStringLiteral("كرتونة")) || unit.contains(QStringLiteral("صندوق")) ||
           unit.contains(QStringLiteral("جالون")) || unit.contains(QStringLiteral("كرتون"));
  return !product.subUnitName.value_or(QString()).trimmed().isEmpty() || unit.contains(QStringLiteral("كرتونة")) ||
         unit.contains(QStringLiteral("صندوق"));
}

void SalesViewState::tapProduct(int row, bool fromList) {
  if (!m_sales || !m_products || row < 0 || row >= m_products->rowCount()) return;
  const ProductModel product = m_products->productAt(row);
  // Checked before the packaging, so a blocked product never reaches the unit sheet. Without a
  // navigator the tap is still refused, only silently.
  if (m_products->isBlocked(row)) {
    if (m_navigator)
      m_navigator->showSnackbar({.title = fromList ? QStringLiteral("تنبيه") : QStringLiteral("نفاد الكمية"),
                                 .message = fromList ? QStringLiteral("المنتج غير متوفر في المخزون")
                                                     : QStringLiteral("هذا المنتج غير متوفر في المخزون حالياً"),
                                 .tone = SnackbarRequest::Tone::Error,
                                 .atBottom = !fromList});
    return;
  }
  if (opensUnitSheet(product, fromList)) {
    // A packaged product is not added here even when no sheet can be shown, because its unit has
    // not been chosen.
    if (m_navigator)
      m_navigator->showBottomSheet(
          QStringLiteral("UnitSheet"),
          {{QStringLiteral("choice"),
            QVariant::fromValue(new UnitChoice(*m_sales, product, m_settings, m_currency, m_navigator))}});
    return;
  }
  m_sales->addToCart(product);
}

void SalesViewState::openCheckout() {
  // Both are checked before the checkout state is allocated, so none is created without a sheet to
  // receive it.
  if (!m_sales || !m_navigator) return;
  m_navigator->showBottomSheet(
      QStringLiteral("CheckoutSheet"),
      {{QStringLiteral("checkout"),
        QVariant::fromValue(new CheckoutState(*m_sales, m_currency, m_navigator, nullptr, m_links))}});
}

void SalesViewState::editQuantity(int row) {
  if (m_sales) LineEdit::open(*m_sales, row, LineEdit::Field::Quantity, m_navigator);
}

void SalesViewState::openScanner() {
  // The scan is a coroutine and this call returns to QML at once, so the task is handed to detach
  // with a log category and a label instead of being awaited.
  if (m_sales) detach(m_sales->barcodes()->openBarcodeScanner(), lcUi(), QStringLiteral("SalesViewState scanner"));
}

void SalesViewState::openQuickSale() {
  if (m_sales && m_navigator)
    m_navigator->showBottomSheet(
        QStringLiteral("QuickSaleSheet"),
        {{QStringLiteral("form"), QVariant::fromValue(new QuickSaleForm(*m_sales, m_navigator))}});
}

void SalesViewState::openHistory() {
  if (m_sales && m_navigator) m_navigator->pushScreen(QStringLiteral("SalesHistoryView"));
}

void SalesViewState::clearCart() {
  // False means a saved sale is being edited and nothing was cleared yet, so the question is asked
  // in a detached task. For a new sale the cart is already empty by then and no question appears.
  if (m_sales && !m_sales->clearCart())
    detach(CheckoutState::askToClearEdit(m_sales, m_navigator), lcUi(),
           QStringLiteral("The point of sale's question before clearing an edit"));
}
