#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/lower_texts.h"
#include "data/models/catalogue/product_model.h"
#include "presentation/frame/row_list_model.h"

class CurrencyService;
class Navigator;
class SupplierAccounts;
class SupplierDetailsController;

// The purchase sheet over one supplier account's cart: the product grid narrowed by a search (a barcode typed or
// sent by a scanner included) and a category chip, the quantity dialog in pieces or cartons, the lines with their
// quantity, cost and sale price, and the checkout: date, payment, reference, the discount as an amount or a
// percentage of the same typed value, the totals and the save. Every typed number is read by the money module; a
// refused one is answered with its reason and changes nothing. The cart itself is the account's, so closing the sheet
// keeps it; the search, the chip, the discount text and the date belong to one showing.
class APP_EXPORT PurchaseSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The supplier account, by SupplierAccounts' key.
  Q_PROPERTY(QString accountKey READ accountKey WRITE setAccountKey NOTIFY accountChanged)
  Q_PROPERTY(QString title READ title NOTIFY accountChanged)
  Q_PROPERTY(QString currency READ currency NOTIFY accountChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY productsChanged)
  Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY productsChanged)
  Q_PROPERTY(QStringList categories READ categories NOTIFY productsChanged)
  // Rows with "productId", "name", "category", "stock", "lowStock", "inCart" (empty when none) and "cost".
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  // Rows with "name", "total", "quantity", "cost" and "price".
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
  Q_PROPERTY(QString paymentType READ paymentType WRITE setPaymentType NOTIFY cartChanged)
  Q_PROPERTY(QString paidText READ paidText WRITE setPaidText NOTIFY paidTextChanged)
  Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY cartChanged)
  Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY discountTextChanged)
  Q_PROPERTY(bool percentDiscount READ percentDiscount WRITE setPercentDiscount NOTIFY cartChanged)
  Q_PROPERTY(QString subtotal READ subtotal NOTIFY cartChanged)
  // Empty while there is no discount.
  Q_PROPERTY(QString discount READ discount NOTIFY cartChanged)
  Q_PROPERTY(QString net READ net NOTIFY cartChanged)
  Q_PROPERTY(QString paid READ paid NOTIFY cartChanged)
  Q_PROPERTY(QString remaining READ remaining NOTIFY cartChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

 public:
  // Takes the registered supplier accounts, currency and navigator.
  // Over the running application's services (startup/compose_purchases.cpp).
  explicit PurchaseSheetState(QObject* parent = nullptr);
  // Without `accounts` an account key finds nothing: the sheet works on the account it is given.
  PurchaseSheetState(CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr,
                     SupplierAccounts* accounts = nullptr);
  ~PurchaseSheetState() override;

  QString accountKey() const { return m_key; }
  void setAccountKey(const QString& key);
  // The account directly, as tests and the supplier screen hold it.
  void setAccount(SupplierDetailsController* account);
  SupplierDetailsController* account() const;

  QString title() const;
  QString currency() const;
  QString search() const { return m_search; }
  void setSearch(const QString& text);
  QString category() const { return m_category; }
  void setCategory(const QString& category);
  QStringList categories() const;
  RowListModel* products() { return &m_products; }
  RowListModel* lines() { return &m_lines; }
  // The product of the grid's first card; empty without one.
  Q_INVOKABLE QString firstProductId() const;
  QString dateText() const;
  DateTime date() const { return m_date; }
  QString paymentType() const;
  void setPaymentType(const QString& type);
  QString paidText() const { return m_paidText; }
  void setPaidText(const QString& text);
  QString reference() const;
  void setReference(const QString& reference);
  QString discountText() const { return m_discountText; }
  void setDiscountText(const QString& text);
  bool percentDiscount() const;
  void setPercentDiscount(bool percent);
  QString subtotal() const;
  QString discount() const;
  QString net() const;
  QString paid() const;
  QString remaining() const;
  bool saving() const;

  // The quantity dialog of a product: "name", "cartons" (whether it is bought by the carton too), "piece" and
  // "carton" labels.
  Q_INVOKABLE QVariantMap quantityChoice(const QString& productId) const;
  // Adds the typed quantity (empty: 1) in pieces or cartons; false with the reason shown when refused.
  Q_INVOKABLE bool addProduct(const QString& productId, const QString& typed, bool cartons);
  // A line's "quantity", "cost" or "price" from the edit dialog: empty changes nothing; false with the reason shown
  // when refused (the dialog stays).
  Q_INVOKABLE bool editLine(int index, const QString& field, const QString& typed);
  Q_INVOKABLE void removeLine(int index);
  // The camera scanner; the code read becomes the search and `scanned` follows (a closed sheet changes nothing).
  Q_INVOKABLE void scan();
  // Enter in the search box, as a USB scanner ends a code: the id of the product whose quantity opens now. A barcode
  // (blanks and letter case aside) names its product and leaves the box empty for the next code; a search that
  // shows one product names it; a code that shows none is said and cleared. Empty when nothing opens.
  Q_INVOKABLE QString submitCode(const QString& code);
  // The form of a product typed by hand, named by the search text.
  Q_INVOKABLE void newProduct();
  Q_INVOKABLE void pickDate();
  // Saves once; on success `saved` hands the stored purchase on for the options dialog.
  Q_INVOKABLE void save();

  // The save that `save` starts, for tests that wait for it. True when saved.
  QCoro::Task<bool> saveInvoice();

 signals:
  void accountChanged();
  void productsChanged();
  void cartChanged();
  void dateChanged();
  void paidTextChanged();
  void discountTextChanged();
  void savingChanged();
  void saved(const QVariantMap& purchase);
  // A code read by the camera is the search now.
  void scanned();

 private:
  QString amount(double value) const;
  void showProducts();
  // The card of the product shown at `row`.
  QVariantMap productRow(int row) const;
  void showLines();
  void refuse(const QString& message);
  QCoro::Task<> askDate();
  QCoro::Task<> scanIntoSearch();
  void connectAccount();

  QPointer<SupplierAccounts> m_accounts;
  QPointer<SupplierDetailsController> m_account;
  QPointer<CurrencyService> m_currencyService;
  QPointer<Navigator> m_navigator;
  QString m_key;
  QString m_search;
  QString m_category;
  QString m_discountText;
  QString m_paidText;
  // Why the typed discount or amount paid was refused; a save is refused while either is.
  QString m_discountRefusal;
  QString m_paidRefusal;
  DateTime m_date;
  // The account's products as last shown, their search texts, and the positions among them of those the grid shows.
  QList<ProductModel> m_listed;
  LowerTexts<ProductModel> m_lowerNames{[](const ProductModel& product) { return &product.name; }};
  LowerTexts<ProductModel> m_lowerBarcodes{
      [](const ProductModel& product) { return product.barcode ? &*product.barcode : nullptr; }};
  LowerTexts<ProductModel> m_lowerCategories{[](const ProductModel& product) { return &product.category; }};
  std::vector<qsizetype> m_shown;
  QHash<QString, double> m_inCart;  // the cart's quantities by product (cartKey)
  RowListModel m_products{{"productId", "name", "category", "stock", "lowStock", "inCart", "cost"}};
  RowListModel m_lines{{"name", "total", "quantity", "cost", "price"}};
};
