#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "presentation/inventory/products/product_fields_form.h"

class InventoryController;
class Navigator;

// The add and the edit sheet of a product. The add sheet creates a product or, for the name of a stored one, tops
// it up with the typed quantity; the edit sheet changes every field, the stock included, and only its own change
// of the stock moves the ledger. Typed numbers go through the money module: a text that is not a number is refused
// with a message instead of counting as 0, and the carton factor must be a whole number from 1 to 100000.
class APP_EXPORT ProductForm : public ProductFieldsForm {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the inventory screen")
  Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
  Q_PROPERTY(QStringList nameSuggestions READ nameSuggestions CONSTANT)
  Q_PROPERTY(QStringList categorySuggestions READ categorySuggestions CONSTANT)
  Q_PROPERTY(QStringList unitSuggestions READ unitSuggestions CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  // Said when the edited product changed or went elsewhere while the sheet is open: the typing stays, and a save
  // writes only what the sheet changed.
  Q_PROPERTY(QString changeNotice READ changeNotice NOTIFY changeNoticeChanged)

 public:
  // Without `edited` the add sheet.
  ProductForm(InventoryController& inventory, Navigator* navigator, std::optional<ProductModel> edited = std::nullopt,
              QObject* parent = nullptr);

  bool isEdit() const { return m_edited.has_value(); }
  QStringList nameSuggestions() const { return m_nameSuggestions; }
  QStringList categorySuggestions() const { return m_categorySuggestions; }
  QStringList unitSuggestions() const { return m_unitSuggestions; }
  QString message() const { return m_message; }
  QString changeNotice() const { return m_changeNotice; }

  // A name chosen among the add sheet's proposals: the stored product's prices, carton, category, barcode and unit
  // fill the sheet; the quantity and the expiry date stay.
  Q_INVOKABLE void chooseName(const QString& name);
  // Starts the save; the sheet closes on `saved`.
  Q_INVOKABLE void save();
  QCoro::Task<bool> submit();

  // What the typed texts make: the product to save with the stock it started from, or why it is refused (a
  // title and a message). Reads the controller's products but writes nothing.
  // What a save writes: the add sheet's product (without an id: a stored product of its name is topped up by the
  // store, which keeps what the sheet left blank), or the edit sheet's changed fields and its change of the stock.
  struct Draft {
    std::optional<ProductModel> product;
    std::optional<ProductChanges> changes;
    double stockChange = 0;
    QString refusalTitle;
    QString refusal;
    QString success;
  };
  Draft draft() const;

 signals:
  void messageChanged();
  void changeNoticeChanged();

 private:
  void refuse(const QString& title, const QString& message);
  // Compares the edited product with the inventory's copy of it after a reload.
  void followStored();

  QPointer<InventoryController> m_inventory;
  std::optional<ProductModel> m_edited;
  QStringList m_nameSuggestions;
  QStringList m_categorySuggestions;
  QStringList m_unitSuggestions;
  QString m_message;
  QString m_changeNotice;
};
