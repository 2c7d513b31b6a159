/*
 * Connects the inventory screen's buttons and figures to the controller, the navigator and the
 * signed-in account's rights. Figures are formatted on request from the controller's totals, and
 * signals tell the screen when to read them again. Actions check that what they need is present,
 * then open a sheet, a screen or a dialog, or start a detached coroutine. Deleting and importing
 * first wait for a dialog's answer, and check afterwards that this object and the controller still
 * exist. The print sheet's switches are kept in the controller, and this class translates between
 * their keys and its columns.
 */
#include "presentation/inventory/products/inventory_view_state.h"

#include <QJsonObject>
#include <QJsonValue>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/inventory_product_list.h"
#include "presentation/inventory/products/product_form.h"
#include "services/auth/auth_service.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

namespace {
// The sheet's switches, in its order, and the column each one shows.
struct PrintSwitch {
  // The name the sheet shows its switch under and hands back to setPrintColumn, so it must be
  // unique in the table.
  const char* key;
  const char* title;
  // A pointer to the member, which lets one loop read or write whichever column the row names.
  bool StockCountColumns::*column;
};
// A column missing from this table gets no switch in the sheet and cannot be changed through
// setPrintColumn.
constexpr PrintSwitch kPrintSwitches[]{
    {"expiryDate", "تاريخ الصلاحية", &StockCountColumns::expiryDate},
    {"expectedProfit", "الربح المتوقع", &StockCountColumns::expectedProfit},
    {"salePrice", "سعر البيع", &StockCountColumns::salePrice},
    {"purchasePrice", "سعر الشراء", &StockCountColumns::purchasePrice},
    {"warehouseSplit", "توزيع المخازن", &StockCountColumns::warehouseSplit},
    {"totalQuantity", "الكمية الإجمالية", &StockCountColumns::totalQuantity},
};
}  // namespace

InventoryViewState::InventoryViewState(InventoryController* inventory, AuthService* auth, SettingsService* settings,
                                       CurrencyService* currency, Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_inventory(inventory),
      m_auth(auth),
      m_settings(settings),
      m_currency(currency),
      m_navigator(navigator) {
  if (m_inventory) {
    // Made only with a controller, since the list holds a reference to it; the row actions
    // therefore test m_products before anything else.
    m_products = std::make_unique<InventoryProductList>(*m_inventory, m_settings, m_currency);
    connect(m_inventory, &InventoryController::productsChanged, this, &InventoryViewState::figuresChanged);
  }
  if (m_auth) connect(m_auth, &AuthService::accessChanged, this, &InventoryViewState::canWriteChanged);
  // The symbol is part of the value texts, so they change with the currency even when no product
  // does. The product list listens for this signal itself.
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &InventoryViewState::figuresChanged);
}

InventoryViewState::~InventoryViewState() = default;

QObject* InventoryViewState::inventory() const {
  return m_inventory;
}

QAbstractItemModel* InventoryViewState::products() const {
  return m_products.get();
}

bool InventoryViewState::canWrite() const {
  // Without an auth service nobody may write, so the add, edit, delete and import actions do
  // nothing.
  return m_auth && m_auth->hasPermission(kInventoryPermission);
}

QString InventoryViewState::amount(double value) const {
  // Without a currency service the symbol is empty, and trimming removes the space before it.
  return (SmartFormatter::format(value) + u' ' + (m_currency ? m_currency->currencySymbol() : QString())).trimmed();
}

QString InventoryViewState::countText() const {
  return QString::number(m_inventory ? m_inventory->productCount() : 0);
}

QString InventoryViewState::saleValueText() const {
  return amount(m_inventory ? m_inventory->totalSaleValue() : 0);
}

QString InventoryViewState::costValueText() const {
  return amount(m_inventory ? m_inventory->totalCostValue() : 0);
}

void InventoryViewState::openScanner() {
  if (m_inventory) detach(m_inventory->openBarcodeScanner(), lcUi(), QStringLiteral("InventoryViewState scanner"));
}

void InventoryViewState::openAdd() {
  // The right is checked again at the moment of the tap, whatever the screen's button showed.
  if (!m_inventory || !m_navigator || !canWrite()) return;
  m_navigator->showBottomSheet(
      QStringLiteral("ProductSheet"),
      {{QStringLiteral("form"), QVariant::fromValue(new ProductForm(*m_inventory, m_navigator))}});
}

void InventoryViewState::openEdit(int row) {
  // The row comes from the screen and productAt does not check it, so it is held against the row
  // count first.
  if (!m_products || row < 0 || row >= m_products->rowCount() || !m_navigator || !canWrite()) return;
  // Handing over the product is what sets this form apart from the empty one openAdd makes.
  auto* form = new ProductForm(*m_inventory, m_navigator, m_products->productAt(row));
  m_navigator->showBottomSheet(QStringLiteral("ProductSheet"), {{QStringLiteral("form"), QVariant::fromValue(form)}});
}

void InventoryViewState::openMovements(int row) {
  // Looking at movements changes nothing, so unlike editing and deleting it asks for no write
  // permission.
  if (!m_products || row < 0 || row >= m_products->rowCount() || !m_navigator) return;
  m_navigator->pushScreen(QStringLiteral("ItemMovementsView"),
                          {{QStringLiteral("product"), m_products->productAt(row).toMap().toVariantMap()}});
}

void InventoryViewState::confirmDelete(int row) {
  if (!m_products || row < 0 || row >= m_products->rowCount() || !canWrite()) return;
  const ProductModel& product = m_products->productAt(row);
  // The deletion goes by id, so a product without one is left alone before any question is asked.
  if (!product.id) return;
  // The id and name are passed by value: the list may reload while the dialog is open, which would
  // leave a reference or a row number pointing at something else.
  detach(deleteAfterConfirmation(*product.id, product.name), lcUi(), QStringLiteral("InventoryViewState delete"));
}

QCoro::Task<> InventoryViewState::deleteAfterConfirmation(QString productId, QString name) {
  if (!m_navigator) co_return;
  // The screen can be closed while the dialog waits, destroying this object; the guard lives in
  // the coroutine and can still tell.
  const AliveGuard self(this);
  // GCC 12: named first.
  const QString message = QStringLiteral(
                              "هل أنت متأكد من حذف \"%1\"؟ سيتوقف ظهوره في المخزن والتقارير ولا يمكن "
                              "التراجع عن هذا الإجراء.")
                              .arg(name);
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), QStringLiteral("حذف منتج"));
  properties.insert(QStringLiteral("message"), message);
  properties.insert(QStringLiteral("confirmText"), QStringLiteral("حذف نهائياً"));
  properties.insert(QStringLiteral("destructive"), true);
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // The guard comes first because reading m_inventory already needs a living object. A dialog
  // closed without an answer gives an empty value, which counts as no.
  if (!self || !m_inventory || !answer.toBool()) co_return;
  QCoro::Task<bool> deleting = m_inventory->deleteProduct(productId);
  co_await std::move(deleting);
}

void InventoryViewState::openSort() {
  if (m_navigator && m_inventory)
    m_navigator->showBottomSheet(QStringLiteral("InventorySortSheet"),
                                 {{QStringLiteral("inventory"), QVariant::fromValue<QObject*>(m_inventory.data())}});
}

void InventoryViewState::openWarehouses() {
  if (m_navigator) m_navigator->pushScreen(QStringLiteral("WarehouseListView"));
}

void InventoryViewState::printReport() {
  if (!m_inventory || !m_navigator) return;
  // Comes before the sheet opens, as it turns every column back on; the signal then makes the
  // switches read that fresh state instead of the last choice.
  m_inventory->openPrintOptions();
  emit printColumnsChanged();
  m_navigator->showBottomSheet(QStringLiteral("StockCountOptionsSheet"), {{"viewState", QVariant::fromValue(this)}});
}

QVariantList InventoryViewState::printColumns() const {
  QVariantList rows;
  if (!m_inventory) return rows;
  const StockCountColumns& columns = m_inventory->printColumns();
  // Each row carries its switch's current state, so the row for "salePrice" is on exactly when
  // columns.salePrice is true.
  for (const PrintSwitch& each : kPrintSwitches)
    rows << QVariantMap{
        {"key", QString::fromLatin1(each.key)}, {"title", QString::fromUtf8(each.title)}, {"on", columns.*each.column}};
  return rows;
}

void InventoryViewState::setPrintColumn(const QString& key, bool on) {
  if (!m_inventory) return;
  // Changed on a copy, so that the comparison below can tell whether anything really changed.
  StockCountColumns columns = m_inventory->printColumns();
  for (const PrintSwitch& each : kPrintSwitches)
    if (key == QLatin1String(each.key)) columns.*each.column = on;
  // An unknown key, or a switch set to the value it already has, leaves the copy equal and sends
  // no signal; a sheet writing back what it just read therefore starts no loop.
  if (columns == m_inventory->printColumns()) return;
  m_inventory->setPrintColumns(columns);
  emit printColumnsChanged();
}

void InventoryViewState::printNow() {
  if (m_inventory) detach(m_inventory->printReport(), lcUi(), QStringLiteral("InventoryController printReport"));
}

void InventoryViewState::openImport() {
  // Checked before the instructions appear, so a user without the right is not led through them
  // for nothing.
  if (!canWrite() || !m_inventory) return;
  detach(importAfterInstructions(), lcUi(), QStringLiteral("InventoryViewState import"));
}

QCoro::Task<> InventoryViewState::importAfterInstructions() {
  if (!m_navigator) co_return;
  const AliveGuard self(this);
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("ImportInstructionsDialog"));
  const QVariant answer = co_await std::move(asked);
  // The workbooks belong to the controller, so it must still exist after the wait before
  // workbooks() is called on it.
  if (!self || !m_inventory || !answer.toBool()) co_return;
  QCoro::Task<> importing = m_inventory->workbooks().importFromExcel();
  co_await std::move(importing);
}

void InventoryViewState::exportToExcel() {
  // Exporting asks for no write permission here, unlike the import.
  if (m_inventory)
    detach(m_inventory->workbooks().exportToExcel(), lcUi(), QStringLiteral("InventoryController exportToExcel"));
}
