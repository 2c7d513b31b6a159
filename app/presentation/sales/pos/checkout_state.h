#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app_export.h"

class LinkOpener;
class CurrencyService;
class Navigator;
class SalesController;
struct CartItem;

// The checkout sheet's rules over the sales controller: each line's unit badge and price tiers (highlighted within
// 0.01 of the line's price, else the custom chip with the price), the totals after the discount, the customer box
// (its sheet is CustomerPicker), and confirm, which saves the sale once and hands it to the post-sale dialog.
class APP_EXPORT CheckoutState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the point of sale")
  Q_PROPERTY(QObject* sales READ sales CONSTANT)
  Q_PROPERTY(QAbstractItemModel* cart READ cart CONSTANT)
  Q_PROPERTY(QString currency READ currency CONSTANT)
  // Raised on every change of the cart or the checkout, for the bindings that call the functions below.
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  // The date the sale takes: now, unless one was chosen on the date row.
  Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
  Q_PROPERTY(bool dateChosen READ dateChosen NOTIFY changed)
  Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY changed)
  Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
  Q_PROPERTY(QString customerPhone READ customerPhone NOTIFY changed)
  Q_PROPERTY(QString customerBalance READ customerBalance NOTIFY changed)
  Q_PROPERTY(bool customerOwes READ customerOwes NOTIFY changed)
  Q_PROPERTY(bool showsDiscount READ showsDiscount NOTIFY changed)
  Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
  Q_PROPERTY(QString discountLabel READ discountLabel NOTIFY changed)
  Q_PROPERTY(QString discountAmountText READ discountAmountText NOTIFY changed)
  Q_PROPERTY(QString finalText READ finalText NOTIFY changed)
  Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
  Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)

 public:
  static inline const QStringList kPaymentMethods{QStringLiteral("نقداً"), QStringLiteral("فودافون كاش"),
                                                  QStringLiteral("اتصالات كاش"), QStringLiteral("انستاباي"),
                                                  QStringLiteral("حساب البنك")};

  CheckoutState(SalesController& sales, CurrencyService* currency, Navigator* navigator, QObject* parent = nullptr,
                LinkOpener* links = nullptr);

  QObject* sales() const;
  QAbstractItemModel* cart() const;
  QString currency() const;
  int revision() const { return m_revision; }
  QString dateText() const;
  bool dateChosen() const;
  bool hasCustomer() const;
  QString customerName() const;
  QString customerPhone() const;
  QString customerBalance() const;
  bool customerOwes() const;
  double subtotal() const;
  double discountAmount() const;
  double finalTotal() const;
  bool showsDiscount() const { return discountAmount() > 0; }
  QString subtotalText() const;
  QString discountLabel() const;
  QString discountAmountText() const;
  QString finalText() const;
  QString paidText() const;
  QString remainingText() const;

  Q_INVOKABLE QString amount(double value) const;
  Q_INVOKABLE QString quantityText(int row) const;
  Q_INVOKABLE QString unitBadge(int row) const;
  Q_INVOKABLE bool isCartonLine(int row) const;
  // Each tier the line offers: {key, label, priceText, selected}.
  Q_INVOKABLE QVariantList tiersOf(int row) const;
  Q_INVOKABLE bool customSelected(int row) const;
  Q_INVOKABLE QString customText(int row) const;
  Q_INVOKABLE void chooseTier(int row, const QString& key);
  // The date picker (2000 to 2100) on the date shown.
  Q_INVOKABLE void pickDate();
  Q_INVOKABLE void editQuantity(int row);
  Q_INVOKABLE void editPrice(int row);
  // The customer sheet, with an empty search.
  Q_INVOKABLE void chooseCustomer();
  Q_INVOKABLE void clearCustomer();
  // Empties the cart; while a saved sale is edited it asks first. True when the sheet may close.
  Q_INVOKABLE bool clearCart();
  // Saves the sale (nothing for an empty cart or while a save runs); `saved` follows a successful save.
  Q_INVOKABLE void confirm();
  QCoro::Task<> handleConfirm();

  struct Tier {
    QString key;
    QString label;
    double price;
  };
  static QList<Tier> tiers(const CartItem& line);
  // While a saved sale is edited the cart is emptied (and the edit ended) only once the user agrees.
  static QCoro::Task<bool> askToClearEdit(QPointer<SalesController> sales, QPointer<Navigator> navigator);
  static QCoro::Task<> askDate(QPointer<SalesController> sales, QPointer<Navigator> navigator);

 signals:
  void changed();
  // The sale was saved: the sheet closes, and the post-sale dialog opens.
  void saved();

 private:
  const CartItem* lineAt(int row) const;

  QPointer<SalesController> m_sales;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  QPointer<LinkOpener> m_links;
  int m_revision = 0;
};
