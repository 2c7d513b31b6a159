#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/settled_search.h"
#include "presentation/sales/catalogue/product_catalogue.h"
#include "presentation/sales/catalogue/selling_stock.h"

class LocalRepository;
class SettingsService;
class WarehouseSelection;

// The products the point of sale offers: the catalogue as last read with the selling warehouse's figures, its
// category chips, and the grid's products as the chosen category, the search (settled kDelay after the last
// keystroke) and the sort option (kept in the settings) leave them. The point of sale owns it, reloads it when the
// products, their stock, the warehouses or the categories change, and tries a settled search as a barcode.
class APP_EXPORT SaleCatalogue : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
  Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY catalogueChanged)
  Q_PROPERTY(QString productSearch READ productSearch WRITE setProductSearch NOTIFY productSearchChanged)
  Q_PROPERTY(QString sortOption READ sortOption WRITE setSortOption NOTIFY catalogueChanged)

 public:
  SaleCatalogue(LocalRepository& repository, SettingsService* settings, WarehouseSelection* warehouse,
                QObject* parent = nullptr);

  // The sort option the settings keep, taken before anything writes it back.
  void takeSavedSortOption();
  // Reads the products and the selling warehouse's figures, and filters the grid anew. Loads overlap (the store's
  // news, a warehouse chosen, the screen's own): an older one that answers last is dropped (LoadOrder).
  QCoro::Task<> loadProducts();
  // The selling warehouse was chosen anew: its figures are read again when they are another warehouse's.
  void followSellingWarehouse();
  void clear();
  bool isLoaded() const { return m_loaded; }

  const QList<ProductModel>& products() const { return m_catalogue.products(); }
  const ProductCatalogue& catalogue() const { return m_catalogue; }
  const SellingStock& stock() const { return m_stock; }
  // What the selling warehouse (the default one while none is chosen) holds of the product, in base units.
  double sellingStock(const ProductModel& product) const { return m_stock.of(product); }
  // An invoice line's product in the catalogue, from its indexes (ProductIndex::ofLine).
  std::optional<ProductModel> productOfLine(const std::optional<QString>& id, const QString& name) const;

  // The products the grid shows, by their row in it.
  qsizetype filteredCount() const { return m_filteredRows.size(); }
  const ProductModel& filteredProduct(qsizetype row) const { return products().at(m_filteredRows.at(row)); }
  QStringList categories() const { return m_categories; }
  QString selectedCategory() const { return m_selectedCategory; }
  void setSelectedCategory(const QString& category);
  QString productSearch() const { return m_productSearch.text(); }
  void setProductSearch(const QString& text);
  void clearProductSearch();
  QString sortOption() const { return m_sortOption; }
  void setSortOption(const QString& option);
  void filterProducts();

 signals:
  void catalogueChanged();
  // Apart from the filtered products, so that a keystroke leaves the category chips as they are.
  void categoriesChanged();
  void productSearchChanged();
  // The typed search settled on a text, before the grid is filtered by it.
  void searchSettled(const QString& text);
  void loaded();

 private:
  LocalRepository& m_repository;
  QPointer<SettingsService> m_settings;
  SellingStock m_stock;
  LoadOrder m_loads;
  ProductCatalogue m_catalogue;
  QList<int> m_filteredRows;  // positions in m_catalogue.products()
  QStringList m_categories{ProductCatalogue::kAllCategories};
  QString m_selectedCategory = ProductCatalogue::kAllCategories;
  SettledSearch m_productSearch;
  QString m_sortOption = QStringLiteral("name_asc");
  bool m_loaded = false;
};
