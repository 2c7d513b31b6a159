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

class InventoryController;
class Navigator;

// The add and the edit sheet of a product. The add sheet creates a product or, for the name of a stored one, tops
// it up with the typed quantity; the edit sheet changes every field, the stock included, and only its own change
// of the stock moves the ledger. Typed numbers go through the money module: a text that is not a number is refused
// with a message instead of counting as 0, and the carton factor must be a whole number from 1 to 100000.
class APP_EXPORT ProductForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the inventory screen")
  Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
  Q_PROPERTY(QStringList nameSuggestions READ nameSuggestions CONSTANT)
  Q_PROPERTY(QStringList categorySuggestions READ categorySuggestions CONSTANT)
  Q_PROPERTY(QStringList unitSuggestions READ unitSuggestions CONSTANT)
  // The fields' texts by key (name, category, unit, cost, price, halfWholesale, wholesale, cartonName, factor,
  // quantity, barcode, expiry); changes when a chosen name fills the sheet.
  Q_PROPERTY(QVariantMap fields READ fields NOTIFY filled)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  static constexpr int kMaxFactor = 100000;
  static inline const QDate kFirstExpiry{2000, 1, 1};
  static inline const QDate kLastExpiry{2100, 1, 1};

  // Without `edited` the add sheet.
  ProductForm(InventoryController& inventory, Navigator* navigator, std::optional<ProductModel> edited = std::nullopt,
              QObject* parent = nullptr);

  bool isEdit() const { return m_edited.has_value(); }
  QStringList nameSuggestions() const { return m_nameSuggestions; }
  QStringList categorySuggestions() const { return m_categorySuggestions; }
  QStringList unitSuggestions() const { return m_unitSuggestions; }
  QVariantMap fields() const { return m_fields; }
  QString message() const { return m_message; }
  bool busy() const { return m_busy; }

  Q_INVOKABLE void setField(const QString& key, const QString& text) { m_fields.insert(key, text); }
  // A name chosen among the add sheet's proposals: the stored product's prices, carton, category, barcode and unit
  // fill the sheet; the quantity and the expiry date stay.
  Q_INVOKABLE void chooseName(const QString& name);
  // Opens the shared date picker on the chosen expiry date (today when none), from 2000-01-01 (or that date when
  // earlier) to 2100-01-01; a picked day becomes the field's text, a cancelled picker changes nothing.
  Q_INVOKABLE void pickExpiry();
  Q_INVOKABLE void clearExpiry();
  // Opens the shared scanner; the code read becomes the barcode, a closed scanner changes nothing.
  Q_INVOKABLE void scanBarcode();
  // Starts the save; the sheet closes on `saved`.
  Q_INVOKABLE void save();
  QCoro::Task<bool> submit();

  // What the typed texts make: the product to save with the stock it started from, or why it is refused (a
  // title and a message). Reads the controller's products but writes nothing.
  struct Draft {
    std::optional<ProductModel> product;
    std::optional<double> startingStock;
    QString refusalTitle;
    QString refusal;
    QString success;
  };
  Draft draft() const;

  // A typed carton factor: a whole number from 1 to kMaxFactor, 1 when nothing is typed; none when refused, with
  // factorRefusal() as the reason.
  static std::optional<int> factorFrom(const QString& typed);
  static QString factorRefusal();
  // A typed expiry date (yyyy-MM-dd) within 2000-01-01..2100-01-01; an empty text is no date.
  static std::optional<QDate> expiryFrom(const QString& text, bool* ok);

 signals:
  void filled();
  void messageChanged();
  void busyChanged();
  void saved();

 private:
  void refuse(const QString& title, const QString& message);
  QCoro::Task<> askExpiry();
  QCoro::Task<> askBarcode();

  QPointer<InventoryController> m_inventory;
  QPointer<Navigator> m_navigator;
  std::optional<ProductModel> m_edited;
  QStringList m_nameSuggestions;
  QStringList m_categorySuggestions;
  QStringList m_unitSuggestions;
  QVariantMap m_fields;
  QString m_message;
  bool m_busy = false;
};
