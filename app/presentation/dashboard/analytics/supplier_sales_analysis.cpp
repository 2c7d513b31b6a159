#include "presentation/dashboard/analytics/supplier_sales_analysis.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "services/rules/invoice_units.h"
#include "services/rules/sale_profit.h"

namespace SupplierSalesAnalysis {

namespace {

const QString kUnregistered = QStringLiteral("مورد غير مسجل");
const QString kNoSupplier = QStringLiteral("أصناف عامة (بدون مورد)");

QString trimmed(const std::optional<QString>& text) {
  return text ? text->trimmed() : QString();
}

// The newest purchase's word on a product, by the line's product id, barcode and name. Most products name their
// supplier and cost themselves, so the purchases are gone through only when the first product asks.
class PurchaseHistory {
 public:
  struct Words {
    QHash<QString, QString> supplierById, supplierByBarcode, supplierByName;
    QHash<QString, double> costById, costByBarcode, costByName;  // per base unit
  };

  PurchaseHistory(const Sources& sources, const QHash<QString, const ProductModel*>& productsById)
      : m_sources(sources), m_productsById(productsById) {}

  // None while the sources hold no purchase lines.
  const Words* words() {
    if (!m_sources.purchaseLines) return nullptr;
    if (!m_words) m_words = read();
    return &*m_words;
  }

 private:
  Words read() const {
    Words words;
    for (const PurchaseModel& purchase : m_sources.purchases) {
      const QString supplier = trimmed(purchase.supplierId);
      if (supplier.isEmpty() || purchase.isReturn || purchase.isDeleted || !purchase.id) continue;
      for (const PurchaseItemModel& line : m_sources.purchaseLines->value(*purchase.id)) {
        const QString id = trimmed(line.productId);
        const ProductModel* product = m_productsById.value(id);
        const double unitCost =
            InvoiceUnits::purchaseLineUnits(line.quantity, line.costPrice, line.isSubUnit, line.conversionFactor,
                                            product ? product->conversionFactor : 1)
                .unitCost;
        // The newest purchase comes first: a key keeps the first supplier and the first cost found for it.
        const auto remember = [&](QHash<QString, QString>& suppliers, QHash<QString, double>& costs,
                                  const QString& key) {
          if (key.isEmpty()) return;
          if (QString& known = suppliers[key]; known.isEmpty()) known = supplier;
          if (!(unitCost > 0)) return;
          if (double& known = costs[key]; !(known > 0)) known = unitCost;
        };
        remember(words.supplierById, words.costById, id);
        remember(words.supplierByBarcode, words.costByBarcode, trimmed(line.barcode));
        remember(words.supplierByName, words.costByName, line.productName.trimmed());
      }
    }
    return words;
  }

  const Sources& m_sources;
  const QHash<QString, const ProductModel*>& m_productsById;
  std::optional<Words> m_words;
};

// The catalogue by id, barcode and name (trimmed), each key naming the last product that holds it. The barcodes and
// names are indexed at the first line whose id finds no product: most lines name their product by id.
class Catalogue {
 public:
  explicit Catalogue(const QList<ProductModel>& products) : m_products(products) {
    byId.reserve(products.size());
    for (const ProductModel& product : products)
      if (product.id) byId.insert(*product.id, &product);
  }

  // The product of a sold line: by its id, else its barcode, else its name.
  const ProductModel* of(const SaleProfit::SoldProduct& sold) {
    const QString lineId = sold.productId.trimmed();
    if (const ProductModel* product = lineId.isEmpty() ? nullptr : byId.value(lineId)) return product;
    if (!m_byBarcode) {
      m_byBarcode.emplace();
      m_byName.emplace();
      for (const ProductModel& product : m_products) {
        if (!trimmed(product.barcode).isEmpty()) m_byBarcode->insert(trimmed(product.barcode), &product);
        m_byName->insert(product.name.trimmed(), &product);
      }
    }
    const QString lineBarcode = sold.barcode.trimmed();
    const ProductModel* product = lineBarcode.isEmpty() ? nullptr : m_byBarcode->value(lineBarcode);
    return product ? product : m_byName->value(sold.name.trimmed());
  }

  QHash<QString, const ProductModel*> byId;

 private:
  const QList<ProductModel>& m_products;
  std::optional<QHash<QString, const ProductModel*>> m_byBarcode, m_byName;
};

// What a sold product is attributed by: the supplier and the cost per base unit of the lines without a cost of their
// own.
struct Attribution {
  QString supplier;
  double baseCost = 0;
};

// Each taken from the product, else from the newest purchase by the line's id, the product's id, the line's barcode,
// the product's barcode and the line's name, in that order; none when the purchases are needed and their lines are not
// at hand.
std::optional<Attribution> attribute(const SaleProfit::SoldProduct& sold, const ProductModel* product,
                                     PurchaseHistory& history) {
  Attribution attribution;
  QString& supplier = attribution.supplier;
  double& baseCost = attribution.baseCost;
  supplier = product ? trimmed(product->supplierId) : QString();
  const bool needsCost = sold.quantityWithoutCost > 0;
  baseCost = needsCost && product && product->costPrice > 0 ? product->costPrice : 0;
  if (!supplier.isEmpty() && (!needsCost || baseCost > 0)) return attribution;
  const PurchaseHistory::Words* words = history.words();
  if (!words) return std::nullopt;
  const QString productId = product && product->id ? *product->id : QString();
  const QString productBarcode = product ? trimmed(product->barcode) : QString();
  const QString keys[] = {sold.productId.trimmed(), productId, sold.barcode.trimmed(), productBarcode,
                          sold.name.trimmed()};
  const QHash<QString, QString>* suppliers[] = {&words->supplierById, &words->supplierById, &words->supplierByBarcode,
                                                &words->supplierByBarcode, &words->supplierByName};
  const QHash<QString, double>* costs[] = {&words->costById, &words->costById, &words->costByBarcode,
                                           &words->costByBarcode, &words->costByName};
  for (int at = 0; at < 5 && supplier.isEmpty(); ++at)
    if (!keys[at].isEmpty()) supplier = suppliers[at]->value(keys[at]);
  for (int at = 0; at < 5 && needsCost && !(baseCost > 0); ++at)
    if (!keys[at].isEmpty()) baseCost = costs[at]->value(keys[at]);
  return attribution;
}

// The products sold of one supplier ("" for none), each by its name trimmed, in order of first sale.
struct GroupBuilder {
  std::optional<QString> supplierId;
  QList<SupplierProductSaleItem> products;
  QHash<QString, qsizetype> byKey;
  qsizetype soldCount = 0;  // the sold products attributed to it, which its lists make room for

  void add(const SaleProfit::SoldProduct& sold, const ProductModel* product, double profit) {
    const QString key = sold.name.trimmed();
    const auto found = byKey.constFind(key);
    if (found != byKey.cend()) {
      SupplierProductSaleItem& item = products[*found];
      item.quantity += sold.quantity;
      item.sales += sold.sales;
      item.profit += profit;
      return;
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
    byKey.insert(key, products.size());
    products.append(item);
  }
};

// The items by profit, the larger first, equal profits in their order: their places are sorted by profit and each item
// is then moved once.
QList<SupplierProductSaleItem> byProfit(QList<SupplierProductSaleItem> items) {
  std::vector<std::pair<double, qsizetype>> order;
  order.reserve(size_t(items.size()));
  for (qsizetype at = 0; at < items.size(); ++at) order.emplace_back(items.at(at).profit, at);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<SupplierProductSaleItem> sorted;
  sorted.reserve(items.size());
  SupplierProductSaleItem* const from = items.data();
  for (const auto& place : order) sorted.append(std::move(from[place.second]));
  return sorted;
}

// The report's groups: each supplier's products by profit, named by the supplier's record; the groups by profit,
// the one without a supplier last.
QList<SupplierSalesReportGroup> reportOf(QList<GroupBuilder> groups, const QList<PersonModel>& people) {
  QHash<QString, const PersonModel*> persons;
  for (const PersonModel& person : people)
    if (person.id) persons.insert(*person.id, &person);
  QList<SupplierSalesReportGroup> result;
  result.reserve(groups.size());
  for (GroupBuilder& builder : groups) {
    SupplierSalesReportGroup group;
    group.supplierId = builder.supplierId;
    group.items = byProfit(std::move(builder.products));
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

}  // namespace

QStringList attributingPurchases(const QList<PurchaseModel>& purchases) {
  QStringList ids;
  for (const PurchaseModel& purchase : purchases)
    if (purchase.id && !purchase.isReturn && !trimmed(purchase.supplierId).isEmpty()) ids << *purchase.id;
  return ids;
}

std::optional<QList<SupplierSalesReportGroup>> build(const Sources& sources) {
  Catalogue catalogue(sources.products);
  PurchaseHistory history(sources, catalogue.byId);
  QList<GroupBuilder> groups;
  QHash<QString, qsizetype> groupIndex;  // by supplier id; "" for none
  // Each product sold is attributed first, so that each group's lists are made room for at once rather than grown.
  struct Attributed {
    const ProductModel* product;
    qsizetype group;
    double profit;
  };
  std::vector<Attributed> attributedSold;
  attributedSold.reserve(size_t(sources.sold.size()));
  for (const SaleProfit::SoldProduct& sold : sources.sold) {
    const ProductModel* product = catalogue.of(sold);
    const std::optional<Attribution> attributed = attribute(sold, product, history);
    if (!attributed) return std::nullopt;
    const Attribution& attribution = *attributed;
    auto index = groupIndex.constFind(attribution.supplier);
    if (index == groupIndex.cend()) {
      index = groupIndex.insert(attribution.supplier, groups.size());
      groups.append(
          {attribution.supplier.isEmpty() ? std::nullopt : std::optional<QString>(attribution.supplier), {}, {}});
    }
    ++groups[*index].soldCount;
    attributedSold.push_back(
        {product, *index, sold.sales - sold.cost - attribution.baseCost * sold.quantityWithoutCost});
  }
  for (GroupBuilder& group : groups) {
    group.products.reserve(group.soldCount);
    group.byKey.reserve(group.soldCount);
  }
  for (qsizetype at = 0; at < sources.sold.size(); ++at) {
    const Attributed& attributed = attributedSold[size_t(at)];
    groups[attributed.group].add(sources.sold.at(at), attributed.product, attributed.profit);
  }
  return reportOf(std::move(groups), sources.persons);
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
