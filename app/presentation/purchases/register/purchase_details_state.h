#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "presentation/frame/row_list_model.h"

class CurrencyService;
class Navigator;
class PurchasesController;

// The details sheet of one purchase of the register: its header, figures and lines as the store holds them (it
// follows the register's reloads), and what its state allows: printing unless cancelled; edit, full return and the
// partial return of a line with something left only while it is neither cancelled nor returned in full.
class APP_EXPORT PurchaseDetailsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the purchases register")
  Q_PROPERTY(QString title READ title NOTIFY purchaseChanged)
  Q_PROPERTY(QString number READ number NOTIFY purchaseChanged)
  Q_PROPERTY(bool returned READ returned NOTIFY purchaseChanged)
  Q_PROPERTY(bool cancelled READ cancelled NOTIFY purchaseChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY purchaseChanged)
  Q_PROPERTY(QString paymentText READ paymentText NOTIFY purchaseChanged)
  Q_PROPERTY(bool paidInCash READ paidInCash NOTIFY purchaseChanged)
  // Empty when the supplier is not among the register's names; "createdBy" when nobody is named.
  Q_PROPERTY(QString supplier READ supplier NOTIFY purchaseChanged)
  Q_PROPERTY(QString createdBy READ createdBy NOTIFY purchaseChanged)
  Q_PROPERTY(QString itemsText READ itemsText NOTIFY purchaseChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY linesChanged)
  // Rows with "name", "quantity", "amount", "returned" (empty when nothing was returned) and "returnable".
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
  // Empty without a discount.
  Q_PROPERTY(QString beforeDiscount READ beforeDiscount NOTIFY purchaseChanged)
  Q_PROPERTY(QString discount READ discount NOTIFY purchaseChanged)
  Q_PROPERTY(QString total READ total NOTIFY purchaseChanged)
  // Empty unless part was paid on a purchase not in cash.
  Q_PROPERTY(QString paid READ paid NOTIFY purchaseChanged)
  Q_PROPERTY(QString remaining READ remaining NOTIFY purchaseChanged)
  Q_PROPERTY(bool canPrint READ canPrint NOTIFY purchaseChanged)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY purchaseChanged)
  Q_PROPERTY(bool canReturn READ canReturn NOTIFY purchaseChanged)

 public:
  PurchaseDetailsState(PurchaseModel purchase, std::optional<QString> supplierName, PurchasesController* purchases,
                       CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr);

  QString title() const;
  QString number() const;
  bool returned() const { return m_purchase.isReturn; }
  bool cancelled() const { return m_purchase.isDeleted; }
  QString dateText() const;
  QString paymentText() const;
  bool paidInCash() const { return m_purchase.paymentType == u"cash"; }
  QString supplier() const { return m_supplier.value_or(QString()); }
  QString createdBy() const { return m_purchase.createdByName.value_or(QString()); }
  QString itemsText() const;
  bool loading() const { return m_loading; }
  QAbstractItemModel* lines() { return &m_rows; }
  QString beforeDiscount() const;
  QString discount() const;
  QString total() const;
  QString paid() const;
  QString remaining() const;
  bool canPrint() const;
  bool canEdit() const;
  bool canReturn() const;

  // Reads the lines.
  QCoro::Task<> load();
  Q_INVOKABLE void printThermal();
  Q_INVOKABLE void printA4();
  // The supplier's account with this purchase in its purchase sheet.
  Q_INVOKABLE void edit();
  // The full-return confirmation; confirmed, the purchase is returned.
  Q_INVOKABLE void askReturn();
  Q_INVOKABLE void returnPart(int line);

 signals:
  void purchaseChanged();
  void linesChanged();
  // The sheet closes before the screen or dialog its action opens.
  void closeRequested();

 private:
  // The purchase as the register now lists it, and its lines read again; a purchase the register no longer lists
  // (cancelled ones are listed only where the settings keep them) stays as it was.
  void follow();
  void showLines();
  QString amount(double value) const;
  QCoro::Task<> confirmReturn();
  QCoro::Task<> openPartialReturn(PurchaseItemModel line);
  QCoro::Task<> openEdit();

  PurchaseModel m_purchase;
  std::optional<QString> m_supplier;
  QPointer<PurchasesController> m_purchases;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  QList<PurchaseItemModel> m_lines;
  RowListModel m_rows{{"name", "quantity", "amount", "returned", "returnable"}};
  bool m_loading = true;
};
