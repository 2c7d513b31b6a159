/*
 * Answers searches and look-ups over one loaded list of products. Everything derived from the
 * list, such as the lower-case texts and the cached sort orders, refers to products by their
 * position in it, so a load has to renew all of it together. Filtering walks a cached order and
 * keeps the positions that pass, which leaves the result sorted without another sort.
 */
#include "presentation/sales/catalogue/product_catalogue.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>

// The list is replaced first because the index and the lower-case texts are built from m_products.
// The cached orders hold positions in the old list and would point at wrong products, or past the
// end, if they were kept.
void ProductCatalogue::load(QList<ProductModel> products) {
  m_products = std::move(products);
  m_index = ProductIndex(m_products);
  m_orders.clear();
  m_lowerNames.load(m_products);
  m_lowerBarcodes.load(m_products);
}

// Products in categories B, A, B give the "all" entry, then B, then A.
QStringList ProductCatalogue::categories() const {
  QStringList result{kAllCategories};
  QSet<QString> seen;
  for (const ProductModel& product : m_products) {
    if (seen.contains(product.category)) continue;
    seen.insert(product.category);
    result << product.category;
  }
  return result;
}

std::optional<ProductModel> ProductCatalogue::byBarcode(const QString& code) const {
  const ProductModel* found = m_index.byBarcode(code);
  return found ? std::optional<ProductModel>(*found) : std::nullopt;
}

// An empty text is contained in every name, so it gives true as soon as there is one product.
bool ProductCatalogue::anyNameContains(const QString& text) const {
  const QString lower = text.toLower();
  return std::any_of(m_lowerNames.all().begin(), m_lowerNames.all().end(),
                     [&lower](const QString& name) { return name.contains(lower); });
}

std::optional<ProductModel> ProductCatalogue::ofLine(const std::optional<QString>& productId,
                                                     const QString& productName) const {
  // An id that matches no product gives nothing, even if the name would match: falling back on the
  // name could pick a different product that now bears it.
  if (productId && !productId->isEmpty()) {
    const ProductModel* found = m_index.byId(*productId);
    return found ? std::optional<ProductModel>(*found) : std::nullopt;
  }
  const ProductModel* named = m_index.byName(productName);
  return named ? std::optional<ProductModel>(*named) : std::nullopt;
}

// Gives the positions sorted by the option, working them out at the first request and caching
// them. The reference points into the cache, so use it before another option is requested or a
// load clears the cache.
const QList<int>& ProductCatalogue::order(const QString& sortOption) const {
  const auto cached = m_orders.constFind(sortOption);
  if (cached != m_orders.cend()) return *cached;
  QList<int> indexes(m_products.size());
  // Starts as 0, 1, 2 and so on, which is the repository's order.
  std::iota(indexes.begin(), indexes.end(), 0);
  // Descending swaps the two sides rather than negating the result: equal keys then still compare
  // as "not less" both ways, as stable_sort requires to keep their order.
  const auto by = [this](auto key, bool ascending) {
    return [this, key, ascending](int left, int right) {
      return ascending ? key(m_products.at(left)) < key(m_products.at(right))
                       : key(m_products.at(right)) < key(m_products.at(left));
    };
  };
  // Returns a reference so that the comparisons copy no strings.
  const auto name = [](const ProductModel& product) -> const QString& { return product.name; };
  // The repository gives the products in name order already: then the name orders need no sorting at all.
  const bool inNameOrder = m_lowerNames.ascending();
  if (inNameOrder && sortOption == u"name_asc") return *m_orders.insert(sortOption, std::move(indexes));
  if (inNameOrder && sortOption == u"name_desc") {
    // Runs of equal names keep the repository's order, as a stable sort would.
    QList<int> descending;
    descending.reserve(indexes.size());
    // Walks back from the end one run of equal names at a time, writing each run forwards. Names
    // A, B, B, C give 3, then 1, 2, then 0.
    for (qsizetype end = indexes.size(); end > 0;) {
      qsizetype start = end - 1;
      while (start > 0 && m_products.at(start - 1).name == m_products.at(end - 1).name) --start;
      for (qsizetype i = start; i < end; ++i) descending << int(i);
      end = start;
    }
    return *m_orders.insert(sortOption, std::move(descending));
  }
  const auto price = [](const ProductModel& product) { return product.price; };
  const auto stock = [](const ProductModel& product) { return product.stock; };
  // Names compare by their character codes; equal keys keep the repository's order.
  if (sortOption == u"name_asc")
    std::stable_sort(indexes.begin(), indexes.end(), by(name, true));
  else if (sortOption == u"name_desc")
    std::stable_sort(indexes.begin(), indexes.end(), by(name, false));
  else if (sortOption == u"price_asc")
    std::stable_sort(indexes.begin(), indexes.end(), by(price, true));
  else if (sortOption == u"price_desc")
    std::stable_sort(indexes.begin(), indexes.end(), by(price, false));
  else if (sortOption == u"stock_desc")
    std::stable_sort(indexes.begin(), indexes.end(), by(stock, false));
  else if (sortOption == u"stock_asc")
    std::stable_sort(indexes.begin(), indexes.end(), by(stock, true));
  // An option that matched no branch arrives here unsorted and is cached in the repository's
  // order.
  return *m_orders.insert(sortOption, std::move(indexes));
}

QList<int> ProductCatalogue::filter(const QString& search, const QString& category, const QString& sortOption,
                                    bool showOutOfStock) const {
  const QString needle = search.toLower();
  const bool anyCategory = category == kAllCategories;
  const QList<int>& ordered = order(sortOption);
  QList<int> kept;
  // Most keystrokes keep most of the catalogue: one allocation instead of a copy at every growth.
  kept.reserve(ordered.size());
  for (const int i : ordered) {
    const ProductModel& product = m_products.at(i);
    // Negative stock is hidden along with zero.
    if (!showOutOfStock && !(product.stock > 0)) continue;
    if (!anyCategory && product.category != category) continue;
    // The lower-case lists run parallel to m_products, so the same position serves all three. The
    // barcode is looked at only when the name does not match.
    if (!needle.isEmpty() && !m_lowerNames.at(i).contains(needle) &&
        (m_lowerBarcodes.at(i).isEmpty() || !m_lowerBarcodes.at(i).contains(needle)))
      continue;
    kept << i;
  }
  return kept;
}
