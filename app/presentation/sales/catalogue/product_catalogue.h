#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/utils/lower_texts.h"
#include "data/models/catalogue/product_model.h"
#include "services/rules/product_index.h"

// The products the point of sale offers, with what a keystroke or a scan needs ready: their names and barcodes in
// lower case, worked out at a load for those that changed (LowerTexts), and their order under each sort option, once
// per option, so that filtering is one pass over the products; and by barcode, id and name (index(), each built at its
// first look-up after a load), so that a scan or an invoice line's product is one look-up.
class APP_EXPORT ProductCatalogue {
 public:
  static inline const QString kAllCategories = QStringLiteral("الكل");

  // The products as the repository gives them (ordered by name).
  void load(QList<ProductModel> products);
  const QList<ProductModel>& products() const { return m_products; }
  // "الكل" followed by the distinct categories in their first-seen order.
  QStringList categories() const;
  // The first product whose trimmed barcode equals the trimmed code.
  std::optional<ProductModel> byBarcode(const QString& code) const;
  // The products by id and by name, over products().
  const ProductIndex& index() const { return m_index; }
  // Whether some product's name contains `text` (case ignored): a name typed into the search, not a code.
  bool anyNameContains(const QString& text) const;
  // A saved line's product: the one of the line's id, whatever it is called now; only a line without an id is
  // matched by its name (exactly).
  std::optional<ProductModel> ofLine(const std::optional<QString>& productId, const QString& productName) const;

  // The positions in products() of those whose name or barcode contains `search` (case ignored, not trimmed), of
  // `category` ("الكل" for any), in stock unless out-of-stock ones are shown, in the order of `sortOption`
  // ("name_asc", "name_desc", "price_asc", "price_desc", "stock_desc", "stock_asc"; any other keeps the repository's
  // order). Positions, not copies: a keystroke that keeps most of the catalogue copies no product.
  QList<int> filter(const QString& search, const QString& category, const QString& sortOption,
                    bool showOutOfStock) const;

 private:
  const QList<int>& order(const QString& sortOption) const;

  QList<ProductModel> m_products;
  ProductIndex m_index;
  LowerTexts<ProductModel> m_lowerNames{[](const ProductModel& product) { return &product.name; }};
  LowerTexts<ProductModel> m_lowerBarcodes{
      [](const ProductModel& product) { return product.barcode ? &*product.barcode : nullptr; }};
  mutable QHash<QString, QList<int>> m_orders;
};
