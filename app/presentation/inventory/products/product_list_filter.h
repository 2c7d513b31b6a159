#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "app_export.h"
#include "core/utils/lower_texts.h"
#include "data/models/catalogue/product_model.h"

// The inventory list's filter over one load of products: the lower-cased name, category and barcode a search looks
// through are worked out at a load for the products that changed (LowerTexts), and the order by name or by quantity
// once per load when first asked for, so that a keystroke is one pass; and a search that holds the previous one looks
// again only at the products that held that one.
class APP_EXPORT ProductListFilter {
 public:
  enum class Order { AsLoaded, ByName, ByQuantity };

  // A new load: what was matched before is forgotten.
  void load(const QList<ProductModel>& products);
  // The positions in `products` (the list loaded) of those that hold `search` (lower-cased) in their name, category
  // or barcode and, with a category, are of that category, in `order` (AsLoaded ignores `ascending`).
  std::vector<int> rows(const QList<ProductModel>& products, const QString& search,
                        const std::optional<QString>& category, Order order, bool ascending);

 private:
  void match(const QString& search);
  // Every position in the order (ascending; not AsLoaded).
  const std::vector<int>& sorted(const QList<ProductModel>& products, Order order);

  // Per product, in the load's order.
  LowerTexts<ProductModel> m_names{[](const ProductModel& product) { return &product.name; }};
  LowerTexts<ProductModel> m_categories{[](const ProductModel& product) { return &product.category; }};
  LowerTexts<ProductModel> m_barcodes{
      [](const ProductModel& product) { return product.barcode ? &*product.barcode : nullptr; }};
  std::optional<std::vector<int>> m_byName;
  std::optional<std::vector<int>> m_byQuantity;
  // Per product, whether it holds m_matchedSearch, the search these flags were worked out for (none since a load).
  std::vector<bool> m_matches;
  std::optional<QString> m_matchedSearch;
};
