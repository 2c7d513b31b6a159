#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"

class CurrencyService;
class InventoryController;
class SettingsService;
struct ProductModel;

// The inventory screen's product cards: the controller's filtered products with their stock and expiry status
// worked out for the card. Reset whenever the controller filters again, so only the cards the list shows read a row.
class APP_EXPORT InventoryProductList : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,  // the product's name
    UnitRole,                     // its unit trimmed, empty when blank
    CategoryRole,                 // its category
    StockStatusRole,              // "out", "low" or "normal" (stockStatus)
    StockTextRole,                // "نفد من المخزون", or "المخزون: " and the stock
    ExpiryStatusRole,             // "expired", "near", "later", or empty without a date (expiryStatus)
    ExpiryTextRole,               // "صلاحية: " and the date, or empty
    PriceTextRole,                // the sale price with the currency
    CostTextRole,                 // "ت: " and the cost price with the currency, empty when the cost is 0
    WarehousesRole,               // where the stock lies (StockPlacement::display)
  };
  Q_ENUM(Role)

  static constexpr int kDefaultThreshold = 10;
  static constexpr qint64 kNearExpirySeconds = 30 * 24 * 3600;

  InventoryProductList(InventoryController& inventory, SettingsService* settings, CurrencyService* currency,
                       QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const ProductModel& productAt(int row) const;

  // Out of stock at 0 or below, low above 0 up to the threshold itself, normal above it.
  static QString stockStatus(double stock, int threshold);
  // Expired before `now`, near within 30 days after it, later beyond; empty without a date.
  static QString expiryStatus(const std::optional<DateTime>& expiry, const QDateTime& now);

 signals:
  void countChanged();

 private:
  void reset();

  InventoryController& m_inventory;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  int m_count = 0;
};
