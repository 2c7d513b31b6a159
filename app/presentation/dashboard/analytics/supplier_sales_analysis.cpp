#include "presentation/dashboard/analytics/supplier_sales_analysis.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>

#include "services/rules/invoice_units.h"
#include "services/rules/sale_profit.h"

namespace SupplierSalesAnalysis {

namespace {

const QString kUnregistered = QStringLiteral("مورد غير مسجل");
const QString kNoSupplier = QStringLiteral("أصناف عامة (بدون مورد)");

QString trimmed(const std::optional<QString>& text) {
  return text ? text->trimmed() : QString();
}

// The newest purchase's word on a product, by the line's product id, barcode and name.
struct PurchaseHistory {
  QHash<QString, QString> supplierById, supplierByBarcode, supplierByName;
  QHash<QString, double> costById, costByBarcode, costByName;  // per base unit

  PurchaseHistory(const Sources& sources, const QHash<QString, const ProductModel*>& productsById) {
    for (const PurchaseModel& purchase : sources.purchases) {
      const QString supplier = trimmed(purchase.supplierId);
      if (supplier.isEmpty() || purchase.isReturn || purchase.isDeleted || !purchase.id) continue;
      for (const PurchaseItemModel& line : sources.purchaseLines.value(*purchase.id)) {
        const QString id = trimmed(line.productId);
        const QString barcode = trimmed(line.barcode);
        const QString name = line.productName.trimmed();
        const ProductModel* product = productsById.value(id);
        const double unitCost =
            InvoiceUnits::purchaseLineUnits(line.quantity, line.costPrice, line.isSubUnit, line.conversionFactor,
                                            product ? product->conversionFactor : 1)
                .unitCost;
        const auto remember = [&](QHash<QString, QString>& suppliers, QHash<QString, double>& costs,
                                  const QString& key) {
          if (key.isEmpty()) return;
          if (!suppliers.contains(key)) suppliers.insert(key, supplier);
          if (unitCost > 0 && !costs.contains(key)) costs.insert(key, unitCost);
        };
        remember(supplierById, costById, id);
        remember(supplierByBarcode, costByBarcode, barcode);
        remember(supplierByName, costByName, name);
      }
    }
  }
};

struct GroupBuilder {
  std::optional<QString> supplierId;
  QList<SupplierProductSaleItem> products;  // by the product name trimmed, in order of first sale
  QHash<QString, qsizetype> byKey;
};

}  // namespace

QList<SupplierSalesReportGroup> build(const Sources& sources) {
  QHash<QString, const ProductModel*> byId, byBarcode, byName;
  for (const ProductModel& product : sources.products) {
    if (product.id) byId.insert(*product.id, &product);
    if (!trimmed(product.barcode).isEmpty()) byBarcode.insert(trimmed(product.barcode), &product);
    byName.insert(product.name.trimmed(), &product);
  }
  const PurchaseHistory history(sources, byId);

  QList<GroupBuilder> groups;
  QHash<QString, qsizetype> groupIndex;  // by supplier id; "" for none
  for (const SaleProfit::SoldProduct& sold : sources.sold) {
    const QString lineId = sold.productId.trimmed();
    const QString lineBarcode = sold.barcode.trimmed();
    const QString lineName = sold.name.trimmed();
    const ProductModel* product = lineId.isEmpty() ? nullptr : byId.value(lineId);
    if (!product && !lineBarcode.isEmpty()) product = byBarcode.value(lineBarcode);
    if (!product) product = byName.value(lineName);
    const QString productId = product && product->id ? *product->id : QString();
    const QString productBarcode = product ? trimmed(product->barcode) : QString();

    QString supplier = product ? trimmed(product->supplierId) : QString();
    for (const auto& [table, key] : {std::pair{&history.supplierById, lineId},
                                     {&history.supplierById, productId},
                                     {&history.supplierByBarcode, lineBarcode},
                                     {&history.supplierByBarcode, productBarcode},
                                     {&history.supplierByName, lineName}}) {
      if (!supplier.isEmpty()) break;
      if (!key.isEmpty()) supplier = table->value(key);
    }

    // The lines without a cost of their own take the product's, else the newest purchase's, per base unit.
    double baseCost = 0;
    if (sold.quantityWithoutCost > 0) {
      baseCost = product && product->costPrice > 0 ? product->costPrice : 0;
      for (const auto& [table, key] : {std::pair{&history.costById, lineId},
                                       {&history.costById, productId},
                                       {&history.costByBarcode, lineBarcode},
                                       {&history.costByBarcode, productBarcode},
                                       {&history.costByName, lineName}}) {
        if (baseCost > 0) break;
        if (!key.isEmpty()) baseCost = table->value(key);
      }
    }
    const double profit = sold.sales - sold.cost - baseCost * sold.quantityWithoutCost;

    auto index = groupIndex.constFind(supplier);
    if (index == groupIndex.cend()) {
      index = groupIndex.insert(supplier, groups.size());
      groups.append({supplier.isEmpty() ? std::nullopt : std::optional<QString>(supplier), {}, {}});
    }
    GroupBuilder& group = groups[*index];
    const auto found = group.byKey.constFind(lineName);
    if (found != group.byKey.cend()) {
      SupplierProductSaleItem& item = group.products[*found];
      item.quantity += sold.quantity;
      item.sales += sold.sales;
      item.profit += profit;
      continue;
    }
    const auto orProduct = [](const QString& own, const std::optional<QString>& other) {
      return own.trimmed().isEmpty() ? other : std::optional<QString>(own);
    };
    SupplierProductSaleItem item;
    item.name = sold.name;
    item.barcode = orProduct(sold.barcode, product ? product->barcode : std::nullopt);
    item.category = orProduct(sold.category, product ? std::optional(product->category) : std::nullopt);
    item.unit = orProduct(sold.unit, product ? product->unit : std::nullopt);
    item.quantity = sold.quantity;
    item.sales = sold.sales;
    item.profit = profit;
    group.byKey.insert(lineName, group.products.size());
    group.products.append(item);
  }

  QHash<QString, const PersonModel*> persons;
  for (const PersonModel& person : sources.persons)
    if (person.id) persons.insert(*person.id, &person);

  QList<SupplierSalesReportGroup> result;
  result.reserve(groups.size());
  for (const GroupBuilder& builder : groups) {
    SupplierSalesReportGroup group;
    group.supplierId = builder.supplierId;
    group.items = builder.products;
    std::stable_sort(
        group.items.begin(), group.items.end(),
        [](const SupplierProductSaleItem& a, const SupplierProductSaleItem& b) { return a.profit > b.profit; });
    if (const PersonModel* person = builder.supplierId ? persons.value(*builder.supplierId) : nullptr) {
      group.supplierName = person->name;
      group.supplierPhone = person->phone;
    } else {
      group.supplierName = builder.supplierId ? kUnregistered : kNoSupplier;
    }
    result.append(group);
  }
  std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
    if (a.isWithoutSupplier() != b.isWithoutSupplier()) return b.isWithoutSupplier();
    return a.totalProfit() > b.totalProfit();
  });
  return result;
}

QList<SupplierSalesReportGroup> filtered(const QList<SupplierSalesReportGroup>& groups, QString query,
                                         const QString& sortOption) {
  query = query.trimmed().toLower();
  QList<SupplierSalesReportGroup> kept;
  for (const SupplierSalesReportGroup& group : groups) {
    const bool matches =
        query.isEmpty() || group.supplierName.toLower().contains(query) ||
        std::any_of(group.items.cbegin(), group.items.cend(), [&](const auto& item) {
          return item.name.toLower().contains(query) || (item.barcode && item.barcode->toLower().contains(query));
        });
    if (matches) kept.append(group);
  }
  const auto by = [](double (SupplierSalesReportGroup::*total)() const) {
    return [total](const SupplierSalesReportGroup& a, const SupplierSalesReportGroup& b) {
      return (a.*total)() > (b.*total)();
    };
  };
  if (sortOption == kSalesDesc)
    std::stable_sort(kept.begin(), kept.end(), by(&SupplierSalesReportGroup::totalSales));
  else if (sortOption == kQuantityDesc)
    std::stable_sort(kept.begin(), kept.end(), by(&SupplierSalesReportGroup::totalQuantity));
  else if (sortOption == kNameAsc)
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.supplierName < b.supplierName; });
  else
    std::stable_sort(kept.begin(), kept.end(), by(&SupplierSalesReportGroup::totalProfit));
  return kept;
}

QString topProfitableSupplierName(const QList<SupplierSalesReportGroup>& groups) {
  const SupplierSalesReportGroup* best = nullptr;
  for (const SupplierSalesReportGroup& group : groups)
    if (!group.isWithoutSupplier() && (!best || group.totalProfit() > best->totalProfit())) best = &group;
  return best ? best->supplierName : QStringLiteral("لا يوجد");
}

QVariantList toVariantList(const QList<SupplierSalesReportGroup>& groups) {
  QVariantList rows;
  for (const SupplierSalesReportGroup& group : groups) {
    QVariantList items;
    for (const SupplierProductSaleItem& item : group.items)
      items.append(QVariantMap{{"name", item.name},
                               {"barcode", item.barcode.value_or(QString())},
                               {"category", item.category.value_or(QString())},
                               {"unit", item.unit.value_or(QString())},
                               {"quantity", item.quantity},
                               {"sales", item.sales},
                               {"profit", item.profit},
                               {"avgSalePrice", item.avgSalePrice()},
                               {"avgCost", item.avgCost()}});
    rows.append(QVariantMap{{"supplierId", group.supplierId.value_or(QString())},
                            {"supplierName", group.supplierName},
                            {"supplierPhone", group.supplierPhone.value_or(QString())},
                            {"isWithoutSupplier", group.isWithoutSupplier()},
                            {"items", items},
                            {"totalSales", group.totalSales()},
                            {"totalProfit", group.totalProfit()},
                            {"totalQuantity", group.totalQuantity()}});
  }
  return rows;
}

}  // namespace SupplierSalesAnalysis
