#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/stock/warehouse_stock_model.h"
#include "presentation/sales/pos/cart_item.h"

class LocalRepository;
class WarehouseSelection;

// The stock the point of sale sells from: the selling warehouse (the one chosen on the selling-warehouse bar, else
// the store's default) and what it holds of each product, read with the catalogue, so that every card, row, badge,
// sheet and stock check of the point of sale shows one figure; and the check of a cart against the store as it is
// at the moment of the sale.
class APP_EXPORT SellingStock : public QObject {
 public:
  // Without a selection the store's default warehouse sells.
  SellingStock(LocalRepository& repository, WarehouseSelection* selection, QObject* parent = nullptr);

  // What the warehouse stock rows of one product hold: the selling warehouse's row, if it has one, and the sum of the
  // other warehouses' rows.
  struct ProductRows {
    std::optional<double> own;
    double others = 0;
  };
  // What one read of the figures found: the rows by product id, whether the selling warehouse is the store's default,
  // the default one, and the choice they were read for.
  struct Reading {
    QHash<QString, ProductRows> rows;
    bool isDefault = true;
    std::optional<QString> defaultWarehouse;
    std::optional<QString> loadedFor;
  };
  // Reads the warehouses and the selling warehouse's figures. The catalogue takes a reading together with the
  // products read before it, or not at all (a newer load's is shown already).
  QCoro::Task<Reading> read() const;
  void take(Reading reading) { m_reading = std::move(reading); }
  // Whether the reading found what the one taken holds: the very rows (the table not written since) for the same
  // warehouses.
  bool holds(const Reading& reading) const;
  // The figures are for no warehouse: the next choice reads them again.
  void forget() { m_reading.loadedFor.reset(); }

  // The warehouse chosen on the selling-warehouse bar, if any.
  std::optional<QString> sellingWarehouse() const;
  // The warehouse whose stock a sale takes: the chosen one, else the store's default (as the writer chooses it).
  std::optional<QString> stockWarehouse() const;
  const std::optional<QString>& defaultWarehouse() const { return m_reading.defaultWarehouse; }
  // Whether the chosen warehouse is another than the one the figures were read for.
  bool isStale() const { return sellingWarehouse() != m_reading.loadedFor; }
  // What the selling warehouse holds of the product, in base units.
  double of(const ProductModel& product) const;

  // Pieces and cartons of one product are summed and checked together against the selling warehouse's stock as it
  // is now (a pull or another screen may have moved it since the lines were made), plus `extra` of the product's
  // id (what an edited sale took from it). The message of the first product short; none when all are there.
  QCoro::Task<std::optional<QString>> shortageIn(QList<CartItem> items,
                                                 std::function<double(const QString&)> extra) const;

 private:
  // The stock rows of each product by id, `warehouseId`'s apart (none without a warehouse). One pass over the rows:
  // a product's figure is worked out when it is asked for (figure()), not for the whole catalogue at every load.
  QCoro::Task<QHash<QString, ProductRows>> rowsByProduct(std::optional<QString> warehouseId) const;
  // What the warehouse of `rows` holds of the product: its row, else its share.
  static double figure(const QHash<QString, ProductRows>& rows, const ProductModel& product, bool isDefault);

  LocalRepository& m_repository;
  WarehouseSelection* m_selection;
  Reading m_reading;
  // The rows by product last worked out, with the repository's rows and the warehouse they were for: the same rows
  // again (the table not written since) for the same warehouse are not gone through again, at a load or a sale's
  // check.
  struct RowsRead {
    QList<WarehouseStockModel> rows;
    QString warehouseId;
    QHash<QString, ProductRows> byProduct;
  };
  mutable std::optional<RowsRead> m_rowsRead;
};
