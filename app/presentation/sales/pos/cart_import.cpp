/*
 * Puts a saved invoice's lines into the point of sale's cart, either to edit a sale or to sell a
 * quotation. Both paths look each line up in the till's catalogue and copy the saved quantity,
 * price and unit over the product's own. An edit starts on the till first, reads its lines from
 * the repository and stands a placeholder in for a lost product. A quotation brings its lines
 * along, leaves lost products out and names them in a warning.
 */
#include "presentation/sales/pos/cart_import.h"

#include <QScopeGuard>

#include "presentation/frame/main_controller.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"
#include "services/repository/local_repository.h"

namespace {

// A saved line whose product the catalogue does not hold (deleted, or not loaded yet): a stand-in that keeps the
// line's product id, so the write finds the product by it or moves no stock, and never takes another by name.
ProductModel placeholderFor(const SaleItemModel& line) {
  ProductModel product;
  // An empty id becomes no id at all, so CartItem::stockKey falls back to the product's name
  // instead of giving such lines one shared empty key.
  product.id = line.productId && !line.productId->isEmpty() ? line.productId : std::nullopt;
  product.name = line.productName;
  product.price = line.price;
  product.costPrice = line.costPrice;
  product.stock = 0;
  product.category = line.category && !line.category->isEmpty() ? *line.category : QStringLiteral("عام");
  product.unit = line.unit;
  return product;
}

// The constructor fills in the catalogue's price and unit; the saved line then overrides them, so
// a price changed since the invoice does not alter it.
CartItem itemOfLine(const ProductModel& product, const SaleItemModel& line) {
  CartItem item(product);
  item.quantity = line.quantity;
  item.price = line.price;
  item.isSubUnit = line.isSubUnit;
  item.priceType = line.priceType;
  item.unitName = line.unitName ? line.unitName : (line.isSubUnit ? product.subUnitName : product.unit);
  return item;
}

}  // namespace

CartImport::CartImport(LocalRepository& repository, std::function<bool()> maySell, Navigator* navigator,
                       MainController* tabs, SalesController& till, QObject* parent)
    : SalesJob(nullptr, navigator, std::move(maySell), nullptr, parent),
      m_repository(repository),
      m_tabs(tabs),
      m_till(till) {}

QCoro::Task<bool> CartImport::loadSaleForEdit(SaleModel sale) {
  if (sale.isQuotation || sale.isDeleted || sale.isReturn) {
    show(QStringLiteral("خطأ"), QStringLiteral("لا يمكن تعديل هذه الفاتورة"), Tone::Error);
    co_return false;
  }
  if (!maySell()) co_return false;
  // Held in a local, so it lasts across the await below until the coroutine ends.
  const auto reading = busyWhile(Work::Reading);
  const AliveGuard self = alive();
  m_till.beginEdit(sale);
  if (navigator()) navigator()->popToRoot();
  if (m_tabs) m_tabs->navigateTo(MainController::kPointOfSaleTab);
  const QList<SaleItemModel> lines = co_await m_repository.getSaleItems(*sale.id);
  // The job may be destroyed while the lines are read; no member, m_till included, may be touched
  // before this check.
  if (!self) co_return false;
  QList<CartItem> items;
  for (const SaleItemModel& line : lines) {
    const std::optional<ProductModel> known = m_till.catalogue()->catalogue().ofLine(line.productId, line.productName);
    CartItem item = itemOfLine(known ? *known : placeholderFor(line), line);
    // The edit changes what is still sold: what returns took back stays taken back.
    item.quantity = line.quantity - line.returnedQuantity;
    // With 10 sold and 3 returned, the cart shows 7 and keeps the 3 here, so the two still add up
    // to the saved 10.
    item.returnedQuantity = line.returnedQuantity;
    // The carton size of the day of sale wins over the catalogue's: 2 cartons saved at 12 stay 24
    // base units even if the product now says 24 a carton.
    if (line.isSubUnit && line.conversionFactor > 1) item.product.conversionFactor = line.conversionFactor;
    items << item;
  }
  m_till.takeEditedLines(std::move(items));
  co_return true;
}

bool CartImport::importQuotation(const SaleModel& quotation, const QList<SaleItemModel>& lines) {
  QList<CartItem> items;
  QStringList missing;
  for (const SaleItemModel& line : lines) {
    if (const std::optional<ProductModel> product =
            m_till.catalogue()->catalogue().ofLine(line.productId, line.productName))
      items << itemOfLine(*product, line);
    else
      missing << line.productName;
  }
  // Checked before the till is touched, which is what leaves the cart as it was on failure.
  if (items.isEmpty()) {
    show(kAlert, QStringLiteral("لم يُضف أي منتج إلى السلة: منتجات عرض السعر غير موجودة في المخزون"), Tone::Error);
    return false;
  }
  m_till.takeQuotationLines(std::move(items), quotation.customerId);
  if (!missing.isEmpty())
    show(kAlert,
         QStringLiteral("لم تُضف المنتجات التالية إلى السلة لأنها غير موجودة في المخزون: ") +
             missing.join(QStringLiteral("، ")),
         Tone::Warning);
  if (navigator()) navigator()->closeTopRoute();
  if (m_tabs) m_tabs->navigateTo(MainController::kPointOfSaleTab);
  return true;
}
