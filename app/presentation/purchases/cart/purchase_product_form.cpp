/*
 * Backs the entry of a product that is typed by hand while a purchase is being made. The texts sit
 * in the inherited m_fields map: chooseName overwrites part of them from a stored product, and
 * submit reads them back, checks them and builds a ProductModel. The write itself is handed to
 * submitWrite as a callback, which ends in the account adding the product and its quantity to the
 * cart. The account is held by a QPointer, so it is tested before use and may vanish while the
 * form is open.
 */
#include "presentation/purchases/cart/purchase_product_form.h"

#include <array>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/frame/navigator.h"
#include "presentation/purchases/accounts/supplier_details_controller.h"

namespace {

// Blank text becomes no value, so an untouched barcode or carton name is kept apart from an empty
// string.
std::optional<QString> nonBlank(const QString& text) {
  return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
}

// The product written and put into the cart: true when it went in.
QCoro::Task<bool> putIntoCart(QPointer<SupplierDetailsController> account, ProductModel product, double quantity) {
  // GCC 12: named first.
  QCoro::Task<std::optional<ProductModel>> adding = account->addNewProductManually(std::move(product), quantity);
  // An empty optional from the account means nothing was added and becomes false for submitWrite.
  co_return (co_await std::move(adding)).has_value();
}

}  // namespace

PurchaseProductForm::PurchaseProductForm(SupplierDetailsController& account, Navigator* navigator, QString initialName,
                                         QObject* parent)
    : ProductFieldsForm(navigator, parent), m_account(&account) {
  m_fields.insert(QStringLiteral("name"), initialName);
}

QStringList PurchaseProductForm::nameSuggestions() const {
  // The QPointer turns null once the controller is destroyed, and the list is then empty; the two
  // getters below do the same.
  return m_account ? m_account->nameSuggestions() : QStringList();
}

QStringList PurchaseProductForm::categorySuggestions() const {
  return m_account ? m_account->categorySuggestions() : QStringList();
}

QStringList PurchaseProductForm::unitSuggestions() const {
  return m_account ? m_account->unitSuggestions() : QStringList();
}

void PurchaseProductForm::chooseName(const QString& name) {
  // Set before the lookup, so a name that finds no product is still kept and the other fields stay
  // as typed.
  m_fields.insert(QStringLiteral("name"), name);
  const std::optional<ProductModel> found = m_account ? m_account->findProductByName(name) : std::nullopt;
  if (!found) return;
  // A price of 0 shows as a blank field, which submit() reads back as 0.
  const auto optionalPrice = [](double value) { return value > 0 ? SmartFormatter::formatEdit(value) : QString(); };
  // Inserting a map into a map replaces the listed keys only, which is what leaves the quantity
  // and the expiry alone.
  m_fields.insert({{"category", found->category},
                   {"unit", found->unit.value_or(QString())},
                   {"cartonName", found->subUnitName.value_or(QString())},
                   {"cost", SmartFormatter::formatEdit(found->costPrice)},
                   {"price", SmartFormatter::formatEdit(found->price)},
                   {"barcode", found->barcode.value_or(QString())},
                   {"factor", QString::number(found->conversionFactor)},
                   {"halfWholesale", optionalPrice(found->priceHalfWholesale)},
                   {"wholesale", optionalPrice(found->priceWholesale)}});
  emit filled();
}

void PurchaseProductForm::refuse(const QString& message) {
  // Without a navigator the message is dropped, but submit() still returns false.
  if (!m_navigator) return;
  SnackbarRequest request;
  request.title = QStringLiteral("تنبيه");
  request.message = message;
  request.tone = SnackbarRequest::Tone::Warning;
  m_navigator->showSnackbar(request);
}

void PurchaseProductForm::save() {
  detach(submit(), lcUi(), QStringLiteral("PurchaseProductForm submit"));
}

QCoro::Task<bool> PurchaseProductForm::submit() {
  // The busy test keeps a second press from starting another write while one is running.
  if (busy() || !m_account) co_return false;
  // A key never filled in reads as an empty string and so counts as blank.
  const auto typed = [this](const char* key) { return m_fields.value(QLatin1String(key)).toString(); };
  static const std::array<std::pair<const char*, const char*>, 6> kRequired{{
      {"name", "يرجى إدخال اسم المنتج"},
      {"category", "يرجى إدخال التصنيف"},
      {"unit", "يرجى إدخال الوحدة"},
      {"cost", "يرجى إدخال سعر التكلفة"},
      {"price", "يرجى إدخال سعر البيع"},
      {"quantity", "يرجى إدخال الكمية"},
  }};
  for (const auto& [key, message] : kRequired)
    if (typed(key).trimmed().isEmpty()) {
      refuse(QString::fromUtf8(message));
      co_return false;
    }
  // Every number as the money module reads it; an optional price left empty is 0.
  QString refusal;
  // Keeps the first refusal only and returns 0 so that the remaining fields can still be read;
  // that 0 is never written, because a refusal ends submit() before the write is built.
  const auto number = [&](const char* key, const QString& label) {
    const Money::ParseResult read = Money::parse(typed(key));
    if (read.ok() || read.error == Money::ParseError::Empty) return read.value.value_or(0);
    if (refusal.isEmpty()) refusal = label + QStringLiteral(": ") + read.message();
    return 0.0;
  };
  ProductModel product;
  product.name = typed("name").trimmed();
  product.category = typed("category").trimmed();
  product.unit = typed("unit").trimmed();
  product.costPrice = number("cost", QStringLiteral("سعر الشراء"));
  product.price = number("price", QStringLiteral("سعر البيع"));
  product.priceHalfWholesale = number("halfWholesale", QStringLiteral("سعر نصف الجملة"));
  product.priceWholesale = number("wholesale", QStringLiteral("سعر الجملة"));
  const double quantity = number("quantity", QStringLiteral("الكمية"));
  // Tested only while nothing was refused: an unreadable quantity also arrives here as 0, and its
  // own message must not be replaced by this one.
  if (refusal.isEmpty() && quantity <= 0) refusal = QStringLiteral("يرجى إدخال كمية صحيحة");
  const std::optional<int> factor = factorFrom(typed("factor"));
  if (refusal.isEmpty() && !factor) refusal = factorRefusal();
  bool expiryOk = true;
  const std::optional<QDate> expiry = expiryFrom(typed("expiry"), &expiryOk);
  if (refusal.isEmpty() && !expiryOk) refusal = QStringLiteral("تاريخ الصلاحية غير صحيح");
  if (!refusal.isEmpty()) {
    refuse(refusal);
    co_return false;
  }
  // Dereferencing is sound here, since a missing factor leaves a refusal set and returns above.
  product.conversionFactor = *factor;
  product.subUnitName = nonBlank(typed("cartonName"));
  product.barcode = nonBlank(typed("barcode"));
  if (expiry) product.expiryDate = DateTime::fromQDateTime(expiry->startOfDay());

  // The product and quantity are captured by value and the account as a QPointer, tested again
  // when the write runs; if it has gone by then, notWritten() answers instead.
  Write write = [account = m_account, product, quantity] {
    return account ? putIntoCart(account, product, quantity) : notWritten();
  };
  // GCC 12: named first.
  QCoro::Task<bool> adding = submitWrite(std::move(write));
  co_return co_await std::move(adding);
}
