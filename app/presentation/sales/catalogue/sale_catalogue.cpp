/*
 * Loads the products and the selling warehouse's stock, then keeps the list of grid rows in step
 * with category, search and sort option. Changes to these end in one filtering step, which
 * rebuilds the rows and announces them; typed text gets there only after it has settled. Loading
 * is asynchronous, so each wait is followed by a check that the object still exists.
 */
#include "presentation/sales/catalogue/sale_catalogue.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/timing_marks.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"

SaleCatalogue::SaleCatalogue(LocalRepository& repository, SettingsService* settings, WarehouseSelection* warehouse,
                             QObject* parent)
    : QObject(parent),
      m_repository(repository),
      m_settings(settings),
      m_stock(repository, warehouse),
      m_productSearch(this, [this] {
        markTime("search settled");
        // Listeners run before the filtering and may clear the search, for instance after a
        // barcode match; filterProducts then reads the text as they left it.
        if (!m_productSearch.text().isEmpty()) emit searchSettled(m_productSearch.text());
        filterProducts();
        markNextFrame("grid updated");
      }) {}

// Sets the member directly, since setSortOption would write the value back to the settings and
// filter.
void SaleCatalogue::takeSavedSortOption() {
  if (m_settings && !m_settings->posSortOption().isEmpty()) m_sortOption = m_settings->posSortOption();
}

QCoro::Task<> SaleCatalogue::loadProducts() {
  QPointer<SaleCatalogue> self(this);
  // The ticket is taken before the first wait, so it reflects the order in which loads started,
  // not the order in which they answer.
  const int ticket = m_loads.begin();
  QList<ProductModel> products = co_await m_repository.getProducts();
  if (!self) co_return;
  SellingStock::Reading figures = co_await m_stock.read();
  if (!self || !m_loads.accept(ticket)) co_return;
  // The very products and figures shown: nothing was written since, and what was worked out of them stands.
  if (!m_loaded || !products.isSharedWith(m_catalogue.products()) || !m_stock.holds(figures)) {
    // Figures and products are both replaced before any signal goes out, so listeners do not see
    // new products with old stock.
    m_stock.take(std::move(figures));
    m_catalogue.load(std::move(products));
    m_categories = m_catalogue.categories();
    emit categoriesChanged();
    filterProducts();
  }
  // Set before the signal, so that a listener asking isLoaded() gets true. The signal is sent even
  // when nothing had changed.
  m_loaded = true;
  emit loaded();
}

void SaleCatalogue::followSellingWarehouse() {
  if (m_stock.isStale()) detach(loadProducts(), lcUi(), QStringLiteral("SalesController loadProducts"));
}

void SaleCatalogue::clear() {
  m_catalogue.load({});
  // The rows are positions in the list just emptied, so they must go before the signals let a view
  // read them.
  m_filteredRows.clear();
  m_loaded = false;
  m_stock.forget();
  m_productSearch.clear();
  emit catalogueChanged();
  emit productSearchChanged();
}

std::optional<ProductModel> SaleCatalogue::productOfLine(const std::optional<QString>& id, const QString& name) const {
  const ProductModel* product = m_catalogue.index().ofLine(id, name);
  return product ? std::optional<ProductModel>(*product) : std::nullopt;
}

void SaleCatalogue::setSelectedCategory(const QString& category) {
  if (category == m_selectedCategory) return;
  m_selectedCategory = category;
  filterProducts();
}

void SaleCatalogue::setProductSearch(const QString& text) {
  markTime("search typed");
  // The grid is not filtered here; that waits for the search to settle.
  if (m_productSearch.change(text)) emit productSearchChanged();
}

void SaleCatalogue::clearProductSearch() {
  m_productSearch.clear();
  emit productSearchChanged();
  // Clearing does not wait for the settling pause: the full category is back at once.
  filterProducts();
}

void SaleCatalogue::setSortOption(const QString& option) {
  if (option == m_sortOption) return;
  m_sortOption = option;
  if (m_settings) m_settings->setPosSortOption(option);
  filterProducts();
}

void SaleCatalogue::filterProducts() {
  // Without settings, products out of stock are hidden.
  const bool showOutOfStock = m_settings && m_settings->showOutOfStockInPos();
  m_filteredRows = m_catalogue.filter(m_productSearch.text(), m_selectedCategory, m_sortOption, showOutOfStock);
  emit catalogueChanged();
}
