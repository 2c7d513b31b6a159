#include "presentation/inventory/products/product_list_filter.h"

#include <algorithm>
#include <numeric>

namespace {

// `inOrder`: the positions are known to be in the order already.
template <typename Less>
std::vector<int> positions(qsizetype count, Less less, bool inOrder = false) {
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  if (!inOrder && !std::is_sorted(order.begin(), order.end(), less)) std::stable_sort(order.begin(), order.end(), less);
  return order;
}

}  // namespace

void ProductListFilter::load(const QList<ProductModel>& products) {
  m_names.load(products);
  m_categories.load(products);
  m_barcodes.load(products);
  m_matchedSearch.reset();
  m_byName.reset();
  m_byQuantity.reset();
}

const std::vector<int>& ProductListFilter::sorted(const QList<ProductModel>& products, Order order) {
  if (order == Order::ByQuantity) {
    if (!m_byQuantity) {
      // The quantities side by side: a sort that reached into the products for them would miss the cache at each
      // comparison.
      std::vector<double> stocks(products.size());
      for (qsizetype i = 0; i < products.size(); ++i) stocks[i] = products[i].stock;
      m_byQuantity = positions(products.size(), [&stocks](int a, int b) { return stocks[a] < stocks[b]; });
    }
    return *m_byQuantity;
  }
  // The repository hands the catalogue out in the order of its names: that order is kept as it comes.
  if (!m_byName)
    m_byName = positions(
        products.size(), [&products](int a, int b) { return products[a].name < products[b].name; },
        m_names.ascending());
  return *m_byName;
}

std::vector<int> ProductListFilter::rows(const QList<ProductModel>& products, const QString& search,
                                         const std::optional<QString>& category, Order order, bool ascending) {
  match(search);
  const std::vector<int>* inOrder = order == Order::AsLoaded ? nullptr : &sorted(products, order);
  const qsizetype count = products.size();
  std::vector<int> rows;
  rows.reserve(count);
  for (qsizetype step = 0; step < count; ++step) {
    const qsizetype at = !inOrder ? step : (ascending ? (*inOrder)[step] : (*inOrder)[count - 1 - step]);
    if (m_matches[at] && (!category || products.at(at).category == *category)) rows.push_back(int(at));
  }
  return rows;
}

void ProductListFilter::match(const QString& search) {
  // A text that holds the search holds every part of it, so a longer search can only drop products.
  const bool narrows = m_matchedSearch && search.contains(*m_matchedSearch);
  if (narrows && search == *m_matchedSearch) return;
  const std::vector<QString>& names = m_names.all();
  if (!narrows) m_matches.assign(names.size(), true);
  m_matchedSearch = search;
  if (search.isEmpty()) return;
  for (std::size_t at = 0; at < names.size(); ++at)
    m_matches[at] = m_matches[at] && (names[at].contains(search) || m_categories.all()[at].contains(search) ||
                                      m_barcodes.all()[at].contains(search));
}
