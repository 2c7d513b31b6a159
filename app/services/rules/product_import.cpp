/*
 * Matches imported rows to known products and builds the record each row writes. The index finds
 * the match, and merging then lays the row's fields over it or over a new product.
 */
#include "services/rules/product_import.h"

namespace {

QString key(const QString& text) {
  return text.trimmed().toLower();
}

}  // namespace

namespace ProductImportRules {

ProductModel merged(const std::optional<ProductModel>& match, const ProductImportRow& row) {
  ProductChanges changes = row.fields;
  changes.name = row.name;
  // The row's stock is not used here; the match passes on its own.
  if (match) return match->copyWith(match->stock, changes);
  ProductModel product;
  product.category = kDefaultCategory;
  product.unit = kDefaultUnit;
  // Changes go over the defaults, so a category or unit in the row replaces them.
  return product.copyWith(row.stock.value_or(0), changes);
}

}  // namespace ProductImportRules

ProductImportIndex::ProductImportIndex(const QList<ProductModel>& products) {
  m_byName.reserve(products.size());
  for (const ProductModel& product : products) add(product);
}

void ProductImportIndex::add(const ProductModel& product) {
  m_byName.insert(key(product.name), product);
  if (product.barcode && !key(*product.barcode).isEmpty()) m_byBarcode.insert(key(*product.barcode), product);
}

std::optional<ProductModel> ProductImportIndex::match(const ProductImportRow& row) const {
  // The name is tried first: a row with one product's name and another's barcode matches the one
  // named.
  if (const auto found = m_byName.constFind(key(row.name)); found != m_byName.cend()) return *found;
  if (!row.fields.barcode) return std::nullopt;
  const QString barcode = key(*row.fields.barcode);
  if (barcode.isEmpty()) return std::nullopt;
  if (const auto found = m_byBarcode.constFind(barcode); found != m_byBarcode.cend()) return *found;
  return std::nullopt;
}
