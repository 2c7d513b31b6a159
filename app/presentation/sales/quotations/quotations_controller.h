#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/screen_controller.h"
#include "presentation/sales/pos/cart_item.h"
#include "services/rules/product_index.h"

class LocalRepository;
class Navigator;
class QuotationDocuments;
class SalesController;

// What the quotation screens work with. Only the repository is required: without documents nothing prints,
// without the point of sale a quotation cannot become a sale, without a navigator messages only reach messageShown.
struct QuotationsServices {
  LocalRepository& repository;
  // Whether the signed-in account may save and delete quotations, sale documents: the right "sales".
  std::function<bool()> maySell;
  QuotationDocuments* documents = nullptr;
  SalesController* sales = nullptr;
  Navigator* navigator = nullptr;
};

// Quotations: a cart of products at their retail prices for a customer and a number of days of validity, saved as
// a sale document marked as a quotation with its lines in one store transaction (no stock, money or balance moves),
// numbered apart from sales for the device's prefix. Saved quotations are listed newest first, printed, deleted,
// or loaded into the point of sale's cart to become a sale.
class APP_EXPORT QuotationsController : public ScreenController {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Registered by the composition root")
  Q_PROPERTY(CartModel* cart READ cart CONSTANT)
  Q_PROPERTY(double cartTotal READ cartTotal NOTIFY cartChanged)
  Q_PROPERTY(int totalItems READ totalItems NOTIFY cartChanged)
  Q_PROPERTY(QStringList categories READ categories NOTIFY productsChanged)
  Q_PROPERTY(QString selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY productsChanged)
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY productsChanged)
  Q_PROPERTY(QString customerName READ customerName NOTIFY cartChanged)
  Q_PROPERTY(int validityDays READ validityDaysOrZero NOTIFY cartChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY busyChanged)

 public:
  static inline const QString kAllCategories = QStringLiteral("الكل");

  QuotationsController(QuotationsServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_sales.cpp).
  explicit QuotationsController(QObject* parent);
  ~QuotationsController() override;

  QCoro::Task<> loadInitialData();
  // The lists are loaded once in the controller's life, by the first quotation screen that opens; after that only
  // the controller's own saves and deletes reload them.
  QCoro::Task<> loadOnce();
  QCoro::Task<> loadProducts();
  QCoro::Task<> loadSavedQuotations();
  QCoro::Task<> loadCustomers();

  const QList<ProductModel>& products() const { return m_products; }
  const QList<ProductModel>& filteredProducts() const { return m_filteredProducts; }
  QStringList categories() const { return m_categories; }
  QString selectedCategory() const { return m_selectedCategory; }
  void setSelectedCategory(const QString& category);
  QString searchQuery() const { return m_searchQuery; }
  void setSearchQuery(const QString& query);
  // Names containing the search text (letter case aside), of the chosen category, with stock above 0.
  void filterProducts();

  CartModel* cart() { return &m_cart; }
  double cartTotal() const;
  int totalItems() const { return m_cart.rowCount(); }
  // A product already in the cart goes up by 1 at the line's price; another is added at its retail price.
  void addToCart(const ProductModel& product);
  Q_INVOKABLE void addProductAt(int filteredRow);
  // The product whose barcode is the code (blanks and letter case aside), out of stock too; false with a warning
  // when none carries it.
  bool addByBarcode(const QString& code);
  // Enter in the search box, as a USB scanner ends a code: a barcode's product is added and the box emptied for the
  // next code; a text that names products is a search and stays; anything else is said (addByBarcode) and cleared.
  Q_INVOKABLE void submitCode(const QString& code);
  // The camera scanner sheet; the code read is added as by addByBarcode, a closed sheet adds nothing.
  QCoro::Task<> openBarcodeScanner();
  // Below 1 the line leaves the cart.
  Q_INVOKABLE void updateQuantity(int row, double step);
  // False (and the price kept) for a negative price.
  Q_INVOKABLE bool setPrice(int row, double price);
  Q_INVOKABLE void clearCart();

  const QList<PersonModel>& customers() const { return m_customers; }
  const std::optional<PersonModel>& selectedCustomer() const { return m_selectedCustomer; }
  void selectCustomer(std::optional<PersonModel> customer);
  QString customerName() const;
  std::optional<int> validityDays() const { return m_validityDays; }
  int validityDaysOrZero() const { return m_validityDays.value_or(0); }
  // False (and the validity kept) for a negative number of days; none clears it.
  bool setValidityDays(std::optional<int> days);

  bool isSaving() const { return isBusyWith(Work::Writing); }
  // The saved quotation; none for an empty cart, while another save runs, or on failure (which it reports).
  QCoro::Task<std::optional<SaleModel>> saveQuotation();
  const QList<SaleModel>& savedQuotations() const { return m_quotations; }
  QCoro::Task<> deleteQuotation(QString id);
  QCoro::Task<QList<SaleItemModel>> getSaleItems(QString quotationId);
  // The quotation's lines and customer in the point of sale's cart, leaving any edit there; false when none of its
  // products is left (CartImport::importQuotation says so).
  QCoro::Task<bool> convertToSale(SaleModel quotation);
  QCoro::Task<> printQuotation(SaleModel quotation);
  QCoro::Task<> printThermalQuotation(SaleModel quotation);

 signals:
  void productsChanged();
  void cartChanged();
  void quotationsChanged();
  void customersChanged();

 private:
  struct Printed {
    std::optional<PersonModel> customer;
    QList<SaleItemModel> lines;
  };
  QCoro::Task<Printed> printedParts(SaleModel quotation);
  QCoro::Task<void> writeQuotation(SaleModel quotation, QList<SaleItemModel> lines, std::optional<SaleModel>& saved);
  // Whether the account holds "sales"; a refusal is shown.
  bool maySell();

  LocalRepository& m_repository;
  std::function<bool()> m_maySell;
  std::unique_ptr<QuotationDocuments> m_ownDocuments;
  QuotationDocuments* m_documents;
  SalesController* m_sales;

  QList<ProductModel> m_products;
  ProductIndex m_productIndex;  // over m_products
  QList<ProductModel> m_filteredProducts;
  QStringList m_categories{kAllCategories};
  QString m_selectedCategory = kAllCategories;
  QString m_searchQuery;
  CartModel m_cart;
  QList<PersonModel> m_customers;
  std::optional<PersonModel> m_selectedCustomer;
  std::optional<int> m_validityDays;
  QList<SaleModel> m_quotations;
  bool m_loadStarted = false;
};
