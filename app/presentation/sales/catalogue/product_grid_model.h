#pragma once

#include <QAbstractListModel>
#include <QPointer>

#include "app_export.h"

class SalesController;
class SettingsService;
struct ProductModel;

// The point of sale's products as the grid and the list show them: the controller's filtered products with the
// selling warehouse's stock and its marks worked out against the low-stock threshold and the negative-stock setting.
// Reset whenever the controller filters again, so only the delegates the view shows ever read a row.
class APP_EXPORT ProductGridModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,  // the product's name
    CategoryRole,                 // its category, or empty
    PriceTextRole,                // the price as the card writes it, without the currency
    StockTextRole,                // "نفد", or the stock as a plain decimal (12.0, 2.5)
    OutOfStockRole,               // the stock is 0 or less
    LowStockRole,                 // the stock is at most the threshold (so out of stock is low too)
    BlockedRole,                  // out of stock while negative stock is not allowed
  };
  Q_ENUM(Role)

  ProductGridModel(SalesController& sales, SettingsService* settings, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const ProductModel& productAt(int row) const;
  bool isBlocked(int row) const;
  static QString stockText(double stock);

 signals:
  void countChanged();

 private:
  void reset();
  int threshold() const;

  SalesController& m_sales;
  QPointer<SettingsService> m_settings;
  int m_count = 0;
};
