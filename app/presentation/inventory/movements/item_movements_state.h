#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "app_export.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/inventory/movements/item_movements_controller.h"

class Navigator;

// Where the item movements screen gets the product's ledger controller and gives it back: the composition root keeps
// one ledger at a time (one already open stays and is the one shown). Without `open` (no store yet) nothing is shown.
struct MovementLedgers {
  std::function<ItemMovementsController*(const ProductModel& product)> open;
  std::function<void(ItemMovementsController* ledger)> close;
  Navigator* navigator = nullptr;
};

// The item movements screen as it reads: it opens the product's ledger controller when the product is given and
// closes it when the screen ends; each movement a card with its kind, signed
// quantity, reference badge, date, warehouse, running balance and note as a person reads it.
class APP_EXPORT ItemMovementsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The product as its stored map; given once when the screen opens.
  Q_PROPERTY(QVariantMap product READ product WRITE setProduct NOTIFY productChanged)
  Q_PROPERTY(QString productName READ productName NOTIFY productChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  // Rows with "label", "tone", "icon", "reference", "quantityText", "positive", "dateText", "warehouse",
  // "balanceText" and "note".
  Q_PROPERTY(QAbstractItemModel* movements READ movements CONSTANT)
  // "جميع المخازن" first, then the controller's warehouses in their order.
  Q_PROPERTY(QStringList warehouseNames READ warehouseNames NOTIFY filterChanged)
  Q_PROPERTY(int warehouseIndex READ warehouseIndex NOTIFY filterChanged)
  Q_PROPERTY(QString rangeText READ rangeText NOTIFY filterChanged)
  Q_PROPERTY(bool hasStart READ hasStart NOTIFY filterChanged)
  Q_PROPERTY(bool canReset READ canReset NOTIFY filterChanged)

 public:
  // Over the running application's ledgers (startup/compose_inventory.cpp).
  explicit ItemMovementsState(QObject* parent = nullptr);
  ItemMovementsState(MovementLedgers ledgers, QObject* parent);
  ~ItemMovementsState() override;

  QVariantMap product() const { return m_product; }
  void setProduct(const QVariantMap& product);
  QString productName() const;
  bool isLoading() const;
  QAbstractItemModel* movements() { return &m_rows; }
  QStringList warehouseNames() const;
  int warehouseIndex() const;
  QString rangeText() const;
  bool hasStart() const;
  bool canReset() const;
  ItemMovementsController* controller() const { return m_controller; }

  Q_INVOKABLE void chooseWarehouse(int index);
  Q_INVOKABLE void pickRange();
  Q_INVOKABLE void clearFilter();
  Q_INVOKABLE void print();

  // The screen's label of a movement type; a missing type reads as an adjustment.
  static QString typeLabel(const QString& type);
  // "#" and the first run after a "#" in the note, up to a blank or a comma; empty without one.
  static QString reference(const QString& note);
  // The note with each record id shortened to "#" and its first 6 characters; empty when the badge already says
  // all of it (a bare invoice note).
  static QString noteLine(const QString& note);

 signals:
  void productChanged();
  void loadingChanged();
  void filterChanged();

 private:
  void show();
  QVariantMap rowOf(const ItemMovementModel& movement) const;
  QCoro::Task<> askRange();

  QVariantMap m_product;
  MovementLedgers m_ledgers;
  QPointer<ItemMovementsController> m_controller;
  QPointer<Navigator> m_navigator;
  RowListModel m_rows;
};
