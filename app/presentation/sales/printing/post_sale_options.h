#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"

class CurrencyService;
class LinkOpener;
class Navigator;
class SalesController;

// The dialog after a saved sale: its invoice number, the thermal and A4 prints, and the invoice as a WhatsApp text
// to the customer's phone, opened through the platform's URL opening.
class APP_EXPORT PostSaleOptions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the checkout")
  Q_PROPERTY(QString invoiceText READ invoiceText CONSTANT)

 public:
  PostSaleOptions(SalesController& sales, SaleModel sale, std::optional<PersonModel> customer,
                  QList<SaleItemModel> lines, CurrencyService* currency, Navigator* navigator, LinkOpener* links,
                  QObject* parent = nullptr);

  QString invoiceText() const;
  Q_INVOKABLE void printThermal();
  Q_INVOKABLE void printA4();
  Q_INVOKABLE void sendWhatsApp();
  // The wa.me address with the invoice text; empty without a usable phone.
  QString whatsAppUrl() const;

 private:
  void showError(const QString& title, const QString& message);

  QPointer<SalesController> m_sales;
  SaleModel m_sale;
  std::optional<PersonModel> m_customer;
  QList<SaleItemModel> m_lines;
  QString m_symbol;
  QPointer<Navigator> m_navigator;
  QPointer<LinkOpener> m_links;
};
