/*
 * Holds what a purchase entry sheet shows and passes its edits on to the supplier account's
 * controller, which keeps the cart. Both list models are rebuilt through signals: productsChanged
 * runs showProducts, cartChanged runs showLines, and the account's own signals are relayed into
 * these two. The typed discount and paid texts stay here with the reason each was refused, and
 * saveInvoice looks at those reasons before it asks the account to save. Scanning, date picking
 * and saving are coroutines that hold an alive guard, because this object may be destroyed while
 * they wait.
 */
#include "presentation/purchases/cart/purchase_sheet_state.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"
#include "presentation/purchases/cart/purchase_product_form.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "services/settings/currency_service.h"

namespace {

// Shared by the limits sent to the date dialog and the parsing of its answer in askDate, so the
// two must stay the same.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Both the label of the first chip and the value of m_category that turns the category filter off.
const QString kAll = QStringLiteral("الكل");
const QDate kFirstDate(2000, 1, 1);
const QDate kLastDate(2100, 1, 1);

// The key under which the grid sums a product's lines: its id, else its name.
QString cartKey(const ProductModel& product) {
  // Trimming and lower case make "Tea " and "tea" one key when there is no id.
  return product.id && !product.id->isEmpty() ? *product.id : product.name.trimmed().toLower();
}

}  // namespace

PurchaseSheetState::PurchaseSheetState(CurrencyService* currency, Navigator* navigator, QObject* parent,
                                       SupplierAccounts* accounts)
    : QObject(parent),
      m_accounts(accounts),
      m_currencyService(currency),
      m_navigator(navigator),
      m_category(kAll),
      m_date(DateTime::fromQDateTime(Clock::now())) {
  // Qt runs slots in the order they were connected, so on the same thread the rows are rebuilt
  // before a later listener hears the signal.
  connect(this, &PurchaseSheetState::productsChanged, this, &PurchaseSheetState::showProducts);
  connect(this, &PurchaseSheetState::cartChanged, this, &PurchaseSheetState::showLines);
}

PurchaseSheetState::~PurchaseSheetState() = default;

void PurchaseSheetState::setAccountKey(const QString& key) {
  // Setting the same key again changes nothing, so the typed texts survive it.
  if (key == m_key) return;
  m_key = key;
  setAccount(m_accounts ? m_accounts->find(key) : nullptr);
}

void PurchaseSheetState::setAccount(SupplierDetailsController* account) {
  // Cuts the old account off first; otherwise its later changes would still rebuild this sheet's
  // lists.
  if (m_account) disconnect(m_account, nullptr, this, nullptr);
  m_account = account;
  m_discountText.clear();
  m_discountRefusal.clear();
  m_paidRefusal.clear();
  if (m_account) {
    // The texts are assigned directly rather than through the setters, which would write them back
    // to the cart. An amount of 0 is not written out as text.
    if (m_account->cart().discountValue > 0)
      m_discountText = SmartFormatter::formatEdit(m_account->cart().discountValue);
    if (m_account->cart().paidAmount > 0) m_paidText = SmartFormatter::formatEdit(m_account->cart().paidAmount);
    connect(m_account, &SupplierDetailsController::cartChanged, this, [this] {
      // The product cards show how much of each is in the cart, so a cart change has to refresh
      // them too.
      emit cartChanged();
      emit productsChanged();
    });
    // A chip whose last product went away gives way to "الكل".
    connect(m_account, &SupplierDetailsController::accountChanged, this, [this] {
      if (!categories().contains(m_category)) m_category = kAll;
      emit productsChanged();
    });
    connect(m_account, &SupplierDetailsController::busyChanged, this, &PurchaseSheetState::savingChanged);
  }
  // Sent only after the account and the texts are in place, since listeners read them at once.
  emit accountChanged();
  emit productsChanged();
  emit cartChanged();
  emit discountTextChanged();
  emit paidTextChanged();
}

SupplierDetailsController* PurchaseSheetState::account() const {
  return m_account;
}

QString PurchaseSheetState::title() const {
  return QStringLiteral("إنشاء فاتورة: ") + (m_account ? m_account->supplier().name : QString());
}

QString PurchaseSheetState::currency() const {
  return m_currencyService ? m_currencyService->currencySymbol() : QStringLiteral("ج.م");
}

QString PurchaseSheetState::amount(double value) const {
  return SmartFormatter::format(value) + u' ' + currency();
}

void PurchaseSheetState::refuse(const QString& message) {
  if (!m_navigator) return;
  SnackbarRequest request;
  request.title = QStringLiteral("تنبيه");
  request.message = message;
  request.tone = SnackbarRequest::Tone::Warning;
  m_navigator->showSnackbar(request);
}

void PurchaseSheetState::setSearch(const QString& text) {
  if (text == m_search) return;
  m_search = text;
  emit productsChanged();
}

QString PurchaseSheetState::submitCode(const QString& code) {
  if (!m_account || code.trimmed().isEmpty()) return {};
  // An exact barcode is tried before the filtered list, and the search is cleared so that the code
  // does not go on filtering the grid.
  if (const ProductModel* exact = m_account->productIndex().byBarcodeKey(code)) {
    setSearch({});
    return exact->id.value_or(QString());
  }
  // A single card left by the filter is taken as the one meant. With none there is a warning and
  // the search is cleared; with several the result is empty and the list stays for the user to
  // choose from.
  if (m_shown.size() == 1) return firstProductId();
  if (m_shown.empty()) {
    refuse(QStringLiteral("لا يوجد منتج بالباركود ") + code.trimmed());
    setSearch({});
  }
  return {};
}

void PurchaseSheetState::setCategory(const QString& category) {
  if (category == m_category) return;
  m_category = category;
  emit productsChanged();
}

QStringList PurchaseSheetState::categories() const {
  // The set merges categories that differ only in outer spaces. Its order is arbitrary, hence the
  // sort, and "الكل" is put in front afterwards so that sorting cannot move it.
  QSet<QString> distinct;
  if (m_account)
    for (const ProductModel& product : m_account->allProducts()) distinct.insert(product.category.trimmed());
  distinct.remove(QString());
  QStringList found(distinct.cbegin(), distinct.cend());
  std::sort(found.begin(), found.end());
  found.prepend(kAll);
  return found;
}

void PurchaseSheetState::showProducts() {
  m_shown.clear();
  // m_shown holds positions in this list, and the three lower-case caches are read by the same
  // positions, so all of them are refilled together.
  m_listed = m_account ? m_account->allProducts() : QList<ProductModel>();
  m_lowerNames.load(m_listed);
  m_lowerBarcodes.load(m_listed);
  m_lowerCategories.load(m_listed);
  // Lines with the same key are added up: 2 on one line and 3 on another show as "+5".
  m_inCart.clear();
  if (m_account)
    for (const PurchaseCartLine& line : m_account->cart().lines) m_inCart[cartKey(line.product)] += line.quantity();
  const QString query = m_search.trimmed().toLower();
  const bool anyCategory = m_category == kAll;
  for (qsizetype i = 0; i < m_listed.size(); ++i) {
    // The category has to match whole, while the search accepts its text anywhere in the name,
    // barcode or category.
    if (!anyCategory && m_listed.at(i).category.trimmed() != m_category) continue;
    if (!query.isEmpty() && !m_lowerNames.at(i).contains(query) && !m_lowerBarcodes.at(i).contains(query) &&
        !m_lowerCategories.at(i).contains(query))
      continue;
    m_shown.push_back(i);
  }
  // A catalogue's worth of cards: each is written when the grid shows it.
  m_products.setRows(int(m_shown.size()), [this](int row) { return productRow(row); });
}

// Runs later, when the grid asks for a row, and reads m_listed, m_shown and m_inCart as the last
// showProducts() left them. The row must lie within m_shown.
QVariantMap PurchaseSheetState::productRow(int row) const {
  const ProductModel& product = m_listed.at(m_shown.at(size_t(row)));
  // A product not in the cart reads as 0, which leaves its badge text empty.
  const double quantity = m_inCart.value(cartKey(product));
  return {{"productId", product.id.value_or(QString())},
          {"name", product.name},
          {"category", product.category.trimmed().isEmpty() ? QStringLiteral("عام") : product.category.trimmed()},
          {"stock", QStringLiteral("المخزون: ") + SmartFormatter::format(product.stock)},
          {"lowStock", product.stock <= 0},
          {"inCart", quantity > 0 ? QStringLiteral("+") + SmartFormatter::format(quantity) : QString()},
          {"cost", amount(product.costPrice)}};
}

QString PurchaseSheetState::firstProductId() const {
  return m_shown.empty() ? QString() : m_listed.at(m_shown.front()).id.value_or(QString());
}

QVariantMap PurchaseSheetState::quantityChoice(const QString& productId) const {
  const ProductModel* product = m_account ? m_account->productIndex().byId(productId) : nullptr;
  // The empty map also makes addProduct read "cartons" as false.
  if (!product) return {};
  const QString piece = product->unit.value_or(QString()).trimmed().isEmpty() ? QStringLiteral("قطعة") : *product->unit;
  const QString subUnit = product->subUnitName.value_or(QString()).trimmed();
  // Cartons are offered only when the carton has a name and holds more than one piece; a factor of
  // 12 reads as the name followed by "(12 قطعة)".
  return {{"name", product->name},
          {"cartons", !subUnit.isEmpty() && product->conversionFactor > 1},
          {"piece", piece},
          {"carton",
           subUnit + QStringLiteral(" (") + QString::number(product->conversionFactor) + QStringLiteral(" قطعة)")}};
}

bool PurchaseSheetState::addProduct(const QString& productId, const QString& typed, bool cartons) {
  if (!m_account) return false;
  const ProductModel* found = m_account->productIndex().byId(productId);
  if (!found) return false;
  // Copied, because the pointer leads into the account's index and addToCart then works on that
  // same account.
  const ProductModel product = *found;
  // Nothing typed means one; a typed text replaces it only if it parses.
  double quantity = 1;
  if (!typed.trimmed().isEmpty()) {
    const Money::ParseResult parsed = Money::parse(typed);
    if (!parsed.ok()) {
      refuse(parsed.message());
      return false;
    }
    quantity = *parsed.value;
  }
  if (quantity <= 0) {
    refuse(QStringLiteral("يرجى إدخال كمية صحيحة"));
    return false;
  }
  // The wish for cartons is checked again against the product, so a product with a factor of 1 is
  // added in pieces even when the caller asks for cartons.
  m_account->addToCart(product, quantity, cartons && quantityChoice(productId).value("cartons").toBool());
  return true;
}

void PurchaseSheetState::scan() {
  detach(scanIntoSearch(), lcUi(), QStringLiteral("PurchaseSheetState scanner"));
}

QCoro::Task<> PurchaseSheetState::scanIntoSearch() {
  // Made before the wait and tested right after it, before any member is touched. An empty code
  // leaves the search as it was.
  const AliveGuard self(this);
  const QString code = co_await BarcodeScannerState::scan(m_navigator);
  if (!self || code.isEmpty()) co_return;
  setSearch(code);
  emit scanned();
}

void PurchaseSheetState::newProduct() {
  if (!m_account || !m_navigator) return;
  // The search text becomes the form's first name, so a product that was searched for in vain need
  // not be typed again.
  m_navigator->showBottomSheet(QStringLiteral("PurchaseProductSheet"),
                               {{QStringLiteral("form"), QVariant::fromValue(new PurchaseProductForm(
                                                             *m_account, m_navigator, m_search.trimmed()))}});
}

void PurchaseSheetState::showLines() {
  // Without an account the list is emptied rather than left with the previous account's lines.
  QList<QVariantMap> shown;
  if (m_account)
    for (const PurchaseCartLine& line : m_account->cart().lines)
      shown << QVariantMap{{"name", line.product.name},
                           {"total", QStringLiteral("الإجمالي: ") + SmartFormatter::format(line.total())},
                           {"quantity", SmartFormatter::formatQuantity(line.quantity())},
                           {"cost", SmartFormatter::format(line.product.costPrice)},
                           {"price", SmartFormatter::format(line.product.price)}};
  m_lines.setRows(std::move(shown));
}

bool PurchaseSheetState::editLine(int index, const QString& field, const QString& typed) {
  // Blank text counts as no edit: the line keeps its value and the result is true. False is
  // returned only for a refused text.
  if (!m_account || typed.trimmed().isEmpty()) return true;
  const Money::ParseResult parsed = Money::parse(typed);
  if (!parsed.ok()) {
    refuse(parsed.message());
    return false;
  }
  // Only the quantity has to be above 0 here; a cost or price of 0 is passed on. A field name
  // other than "quantity" and "cost" sets the sale price.
  if (field == u"quantity") {
    if (*parsed.value <= 0) {
      refuse(QStringLiteral("يرجى إدخال كمية صحيحة"));
      return false;
    }
    m_account->setLineQuantity(index, *parsed.value);
  } else if (field == u"cost") {
    m_account->setLineCost(index, *parsed.value);
  } else {
    m_account->setLineSalePrice(index, *parsed.value);
  }
  return true;
}

void PurchaseSheetState::removeLine(int index) {
  if (m_account) m_account->removeFromCart(index);
}

QString PurchaseSheetState::dateText() const {
  return SmartFormatter::screenDate(m_date);
}

void PurchaseSheetState::pickDate() {
  detach(askDate(), lcUi(), QStringLiteral("PurchaseSheetState date"));
}

QCoro::Task<> PurchaseSheetState::askDate() {
  if (!m_navigator) co_return;
  const QVariantMap properties{{"title", QStringLiteral("تاريخ الفاتورة")},
                               {"selectedDate", dateText()},
                               {"minimumDate", kFirstDate.toString(kDateFormat)},
                               {"maximumDate", kLastDate.toString(kDateFormat)}};
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = m_navigator->openDialog(QStringLiteral("DatePickerDialog"), properties);
  const QVariant picked = co_await std::move(asked);
  if (!self) co_return;
  // An empty answer parses to an invalid day, and the date chosen before then stays.
  const QDate day = QDate::fromString(picked.toString(), kDateFormat);
  if (!day.isValid()) co_return;
  // A picked day is stored as its first moment, replacing the current time that the constructor
  // set.
  m_date = DateTime::fromQDateTime(day.startOfDay());
  emit dateChanged();
}

QString PurchaseSheetState::paymentType() const {
  return m_account ? m_account->cart().paymentType.value_or(QString()) : QString();
}

void PurchaseSheetState::setPaymentType(const QString& type) {
  if (m_account && type != paymentType()) m_account->setPaymentType(type);
}

void PurchaseSheetState::setPaidText(const QString& text) {
  // The same text again returns before parsing, so a refused text does not repeat its warning.
  if (text == m_paidText) return;
  m_paidText = text;
  emit paidTextChanged();
  if (!m_account) return;
  // Nothing typed is nothing paid; a refused text says why and holds the save back until it is mended, so the
  // amount saved is always the one the field shows.
  m_paidRefusal.clear();
  if (text.trimmed().isEmpty()) {
    m_account->setPaidAmount(0);
    return;
  }
  const Money::ParseResult parsed = Money::parse(text);
  if (parsed.ok()) {
    m_account->setPaidAmount(*parsed.value);
    return;
  }
  // The cart keeps the last accepted amount: after 500, a refused "1,000" leaves 500 there, and
  // this stored reason is what stops saveInvoice from saving it.
  m_paidRefusal = parsed.message();
  refuse(m_paidRefusal);
}

QString PurchaseSheetState::reference() const {
  return m_account ? m_account->cart().reference : QString();
}

void PurchaseSheetState::setReference(const QString& reference) {
  if (m_account && reference != this->reference()) m_account->setReference(reference);
}

void PurchaseSheetState::setDiscountText(const QString& text) {
  if (text == m_discountText) return;
  m_discountText = text;
  emit discountTextChanged();
  if (!m_account) return;
  // Cleared before parsing, so a text that is mended or emptied lifts the hold on saving.
  m_discountRefusal.clear();
  if (text.trimmed().isEmpty()) {
    m_account->setDiscount(0, percentDiscount());
    return;
  }
  const Money::ParseResult parsed = Money::parse(text);
  if (parsed.ok()) {
    m_account->setDiscount(*parsed.value, percentDiscount());
    return;
  }
  m_discountRefusal = parsed.message();
  refuse(m_discountRefusal);
}

bool PurchaseSheetState::percentDiscount() const {
  return m_account && m_account->cart().isPercentDiscount;
}

void PurchaseSheetState::setPercentDiscount(bool percent) {
  // A typed 10 turns from an amount of 10 into 10 percent, or back. When setDiscount returns
  // false, cartChanged is sent anyway so that a switch already flipped reads the real mode again.
  if (!m_account || percent == percentDiscount()) return;
  // The typed value stays; only its meaning changes.
  if (!m_account->setDiscount(m_account->cart().discountValue, percent)) emit cartChanged();
}

QString PurchaseSheetState::subtotal() const {
  return amount(m_account ? m_account->subtotal() : 0);
}

QString PurchaseSheetState::discount() const {
  const double value = m_account ? m_account->totalDiscount() : 0;
  // No discount gives an empty text rather than "- 0".
  return value > 0 ? QStringLiteral("- ") + amount(value) : QString();
}

QString PurchaseSheetState::net() const {
  return amount(m_account ? m_account->netTotal() : 0);
}

QString PurchaseSheetState::paid() const {
  // Shows the cart's paidAmount itself, not paidNow(), which depends on the payment type.
  return amount(m_account ? m_account->cart().paidAmount : 0);
}

QString PurchaseSheetState::remaining() const {
  // Never below 0: a net of 200 with 250 paid shows 0 remaining.
  return amount(m_account ? std::max(0.0, m_account->netTotal() - m_account->cart().paidAmount) : 0);
}

bool PurchaseSheetState::saving() const {
  return m_account && m_account->isSaving();
}

void PurchaseSheetState::save() {
  detach(saveInvoice(), lcUi(), QStringLiteral("PurchaseSheetState save"));
}

QCoro::Task<bool> PurchaseSheetState::saveInvoice() {
  // A save already running makes a second call return false instead of storing the invoice twice.
  if (!m_account || m_account->isSaving()) co_return false;
  // One reason is shown at a time, the discount's before the paid amount's.
  const QString refusal = m_discountRefusal.isEmpty() ? m_paidRefusal : m_discountRefusal;
  if (!refusal.isEmpty()) {
    refuse(refusal);
    co_return false;
  }
  const AliveGuard self(this);
  // GCC 12: named first.
  QCoro::Task<std::optional<PurchaseModel>> saving = m_account->savePurchaseInvoice(m_date);
  const std::optional<PurchaseModel> purchase = co_await std::move(saving);
  // The guard comes first, as the sheet may have gone during the save. No purchase means nothing
  // was saved, so `saved` is not sent.
  if (!self || !purchase) co_return false;
  emit saved(purchase->toMap().toVariantMap());
  co_return true;
}
