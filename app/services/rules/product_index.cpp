/*
 * Finds products by id, name or barcode through hash tables that map a key to a position in the
 * product list. Each table is built by the first lookup that needs it and is used as it stands
 * afterwards, so the list has to keep its order and content once lookups begin. Results point into
 * that list, and null means no match.
 */
#include "services/rules/product_index.h"

const ProductModel* ProductIndex::at(std::optional<Positions>& index, QString (*keyOf)(const ProductModel&),
                                     const QString& key) const {
  if (key.isEmpty()) return nullptr;
  if (!index) {
    index.emplace();
    index->reserve(m_products.size());
    for (qsizetype i = 0; i < m_products.size(); ++i) {
      const QString own = keyOf(m_products.at(i));
      // The first product with a key keeps it, so duplicates resolve to the earliest in the list.
      // Empty keys are left out.
      if (!own.isEmpty() && !index->contains(own)) index->insert(own, i);
    }
  }
  const auto found = index->constFind(key);
  return found == index->cend() ? nullptr : &m_products.at(*found);
}

const ProductModel* ProductIndex::byId(const QString& id) const {
  return at(
      m_ids, [](const ProductModel& product) { return product.id.value_or(QString()); }, id);
}

const ProductModel* ProductIndex::byName(const QString& name) const {
  return at(
      m_names, [](const ProductModel& product) { return product.name; }, name);
}

const ProductModel* ProductIndex::byNameKey(const QString& name) const {
  return at(
      m_nameKeys, [](const ProductModel& product) { return nameKey(product.name); }, nameKey(name));
}

const ProductModel* ProductIndex::byBarcode(const QString& code) const {
  return at(
      m_barcodes, [](const ProductModel& product) { return product.barcode.value_or(QString()).trimmed(); },
      code.trimmed());
}

namespace {

QString barcodeKey(const ProductModel& product) {
  return ProductIndex::nameKey(product.barcode.value_or(QString()));
}

}  // namespace

const ProductModel* ProductIndex::byBarcodeKey(const QString& code, const std::optional<QString>& otherThanId) const {
  const QString key = nameKey(code);
  const ProductModel* first = at(m_barcodeKeys, &barcodeKey, key);
  // The second table is needed only when the first holder of the barcode is the excluded product
  // itself.
  if (!first || !otherThanId || first->id != otherThanId) return first;
  if (!m_secondBarcodeKeys) {
    m_secondBarcodeKeys.emplace();
    for (qsizetype i = 0; i < m_products.size(); ++i) {
      const QString own = barcodeKey(m_products.at(i));
      // Skipping the position held in the first table leaves the next holder: if products 0 and 3
      // share a barcode, this table stores 3. The lookup above has already built the first table.
      if (!own.isEmpty() && m_barcodeKeys->value(own) != i && !m_secondBarcodeKeys->contains(own))
        m_secondBarcodeKeys->insert(own, i);
    }
  }
  const auto second = m_secondBarcodeKeys->constFind(key);
  return second == m_secondBarcodeKeys->cend() ? nullptr : &m_products.at(*second);
}

const ProductModel* ProductIndex::ofLine(const std::optional<QString>& id, const QString& name) const {
  if (id) {
    if (const ProductModel* product = byId(*id)) return product;
  }
  // An id that is not found falls back to the name, just like a line without an id.
  return byNameKey(name);
}
