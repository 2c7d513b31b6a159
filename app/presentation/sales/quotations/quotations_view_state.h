#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <optional>

#include "app_export.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/invoice_list_model.h"

class CurrencyService;
class LocalRepository;
class Navigator;
class QuotationsController;
class SettingsService;

// What the quotation screens work with; without the quotations controller they show and do nothing.
struct QuotationScreenServices {
  QuotationsController* quotations = nullptr;
  CurrencyService* currency = nullptr;
  SettingsService* settings = nullptr;
  Navigator* navigator = nullptr;
  LocalRepository* repository = nullptr;
};

// The saved quotations screen over the quotations controller: one card per quotation, newest first, and what is
// done with one (its details, printing on A4 or on the roll, turning it into a sale at the point of sale, deleting
// it after a confirmation) and the way to the create screen. The controller loads its lists when the screen opens.
class APP_EXPORT QuotationsViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  // The quotations' cards: "invoiceId", "title", "date", "items" and "amount".
  Q_PROPERTY(InvoiceListModel* cards READ cards CONSTANT)

 public:
  // Takes the registered services.
  explicit QuotationsViewState(QObject* parent = nullptr);
  explicit QuotationsViewState(QuotationScreenServices services, QObject* parent = nullptr);

  void classBegin() override {}
  void componentComplete() override;

  InvoiceListModel* cards() { return &m_cards; }
  std::optional<SaleModel> quotation(const QString& id) const;

  Q_INVOKABLE void create();
  Q_INVOKABLE void openDetails(const QString& id);
  Q_INVOKABLE void printA4(const QString& id);
  Q_INVOKABLE void printThermal(const QString& id);
  Q_INVOKABLE void convert(const QString& id);
  Q_INVOKABLE void askDelete(const QString& id);

  // The point of sale's cart takes the quotation's lines; the list closes and the success is said.
  QCoro::Task<> convertToSale(QString id);
  // Deletes after "حذف" in the confirmation; nothing on "إلغاء".
  QCoro::Task<> confirmDelete(QString id);

 signals:
  void cardsChanged();

 private:
  QString amount(double value) const;
  void showCards();

  QPointer<QuotationsController> m_quotations;
  QPointer<CurrencyService> m_currency;
  QPointer<SettingsService> m_settings;
  QPointer<Navigator> m_navigator;
  LocalRepository* m_repository;
  InvoiceListModel m_cards{InvoiceListModel::Kind::Sale};
};
