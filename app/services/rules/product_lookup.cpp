/*
 * Keeps each product in one hash under two kinds of key, its id and its name key; a find that
 * misses both asks the source and adds the answer, so later calls find it here.
 */
#include "services/rules/product_lookup.h"

#include "services/rules/product_index.h"

ProductLookup::ProductLookup(Source source) : m_source(std::move(source)) {}

void ProductLookup::add(const ProductModel& product) {
  if (product.id) m_products.insert(*product.id, product);
  if (const QString key = ProductIndex::nameKey(product.name); !key.isEmpty()) m_products.insert(key, product);
}

std::optional<ProductModel> ProductLookup::find(const std::optional<QString>& id, const QString& name) {
  if (id) {
    if (const auto found = m_products.constFind(*id); found != m_products.cend()) return *found;
  }
  const QString key = ProductIndex::nameKey(name);
  if (const auto found = m_products.constFind(key); !key.isEmpty() && found != m_products.cend()) return *found;

  // A miss is not remembered: an unknown product asks the source again on each call.
  if (!m_source) return std::nullopt;
  std::optional<ProductModel> product = m_source(id, name);
  if (product) add(*product);
  return product;
}

void ProductLookup::clear() {
  m_products.clear();
}
