#include "services/rules/product_lookup.h"

namespace {

QString nameKey(const QString& name) {
  return name.trimmed().toLower();
}

}  // namespace

ProductLookup::ProductLookup(Source source) : m_source(std::move(source)) {}

void ProductLookup::add(const ProductModel& product) {
  if (product.id) m_products.insert(*product.id, product);
  if (const QString key = nameKey(product.name); !key.isEmpty()) m_products.insert(key, product);
}

std::optional<ProductModel> ProductLookup::find(const std::optional<QString>& id, const QString& name) {
  if (id) {
    if (const auto found = m_products.constFind(*id); found != m_products.cend()) return *found;
  }
  const QString key = nameKey(name);
  if (const auto found = m_products.constFind(key); !key.isEmpty() && found != m_products.cend()) return *found;

  if (!m_source) return std::nullopt;
  for (const ProductModel& product : m_source()) {
    const bool sameId = id && product.id == id;
    const bool sameName = !key.isEmpty() && nameKey(product.name) == key;
    if (sameId || sameName) {
      add(product);
      return product;
    }
  }
  return std::nullopt;
}

void ProductLookup::clear() {
  m_products.clear();
}
