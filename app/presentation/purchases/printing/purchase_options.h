#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "app_export.h"
#include "data/models/invoices/purchase_model.h"

class SupplierAccounts;
class SupplierDetailsController;

// The dialog after a saved purchase: its invoice number (the supplier's reference, else the start of its id), the
// thermal and A4 prints and the PDF shared, which leave the dialog open so that each may be used in turn.
class APP_EXPORT PurchaseOptions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The supplier account, by SupplierAccounts' key.
  Q_PROPERTY(QString accountKey READ accountKey WRITE setAccountKey NOTIFY changed)
  // The saved purchase as its map.
  Q_PROPERTY(QVariantMap purchase READ purchase WRITE setPurchase NOTIFY changed)
  Q_PROPERTY(QString invoiceText READ invoiceText NOTIFY changed)

 public:
  // Over the running application's open supplier accounts (startup/compose_purchases.cpp).
  explicit PurchaseOptions(QObject* parent = nullptr);
  PurchaseOptions(SupplierAccounts* accounts, QObject* parent);

  QString accountKey() const { return m_key; }
  void setAccountKey(const QString& key);
  QVariantMap purchase() const { return m_purchase.toMap().toVariantMap(); }
  void setPurchase(const QVariantMap& purchase);
  QString invoiceText() const;

  Q_INVOKABLE void printThermal();
  Q_INVOKABLE void printA4();
  Q_INVOKABLE void share();

 signals:
  void changed();

 private:
  SupplierDetailsController* account() const;

  QPointer<SupplierAccounts> m_accounts;
  QString m_key;
  PurchaseModel m_purchase;
};
