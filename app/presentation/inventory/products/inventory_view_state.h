#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>

#include "app_export.h"

class AuthService;
class CurrencyService;
class InventoryController;
class InventoryProductList;
class Navigator;
class SettingsService;

// The inventory screen's rules: who may write, the figures as the cards write them, and what each button opens.
// Everything it shows lives in the inventory controller; the screen binds to `inventory` for the search, the
// category chips and the sort choice.
class APP_EXPORT InventoryViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* inventory READ inventory CONSTANT)
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  Q_PROPERTY(bool canWrite READ canWrite NOTIFY canWriteChanged)
  Q_PROPERTY(QString countText READ countText NOTIFY figuresChanged)
  Q_PROPERTY(QString saleValueText READ saleValueText NOTIFY figuresChanged)
  Q_PROPERTY(QString costValueText READ costValueText NOTIFY figuresChanged)
  // The stock count's print options, in the sheet's order: maps with "key", "title" and "on".
  Q_PROPERTY(QVariantList printColumns READ printColumns NOTIFY printColumnsChanged)

 public:
  static inline const QString kInventoryPermission = QStringLiteral("inventory");

  // Takes the registered services; without an inventory controller the screen stays empty.
  explicit InventoryViewState(QObject* parent = nullptr);
  InventoryViewState(InventoryController* inventory, AuthService* auth, SettingsService* settings,
                     CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr);
  ~InventoryViewState() override;

  QObject* inventory() const;
  QAbstractItemModel* products() const;
  bool canWrite() const;
  QString countText() const;
  QString saleValueText() const;
  QString costValueText() const;

  Q_INVOKABLE void openAdd();
  Q_INVOKABLE void openEdit(int row);
  Q_INVOKABLE void confirmDelete(int row);
  // Pushes the product's ledger screen; reading it needs no right.
  Q_INVOKABLE void openMovements(int row);
  Q_INVOKABLE void openSort();
  Q_INVOKABLE void openWarehouses();
  // The camera scanner; the code read becomes the search.
  Q_INVOKABLE void openScanner();
  // The stock count's print-options sheet, every column on; "طباعة التقرير الآن" there prints with its switches.
  Q_INVOKABLE void printReport();
  QVariantList printColumns() const;
  Q_INVOKABLE void setPrintColumn(const QString& key, bool on);
  Q_INVOKABLE void printNow();
  // The import's instructions dialog; "استيراد" there starts the import with its file-open dialog.
  Q_INVOKABLE void openImport();
  Q_INVOKABLE void exportToExcel();

 signals:
  void canWriteChanged();
  void figuresChanged();
  void printColumnsChanged();

 private:
  QString amount(double value) const;
  QCoro::Task<> deleteAfterConfirmation(QString productId, QString name);
  QCoro::Task<> importAfterInstructions();

  QPointer<InventoryController> m_inventory;
  QPointer<AuthService> m_auth;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  std::unique_ptr<InventoryProductList> m_products;
};
