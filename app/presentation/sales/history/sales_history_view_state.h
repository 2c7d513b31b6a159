#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <optional>

#include "app_export.h"
#include "presentation/frame/invoice_list_model.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"

class CurrencyService;
class LocalRepository;
class Navigator;
class PdfService;
class SalesController;
class SaleModel;
class SettingsService;

// What the sales history works with; without the point of sale's controller it lists nothing, without the store
// only the point of sale's customers are named, without the document service the report is not printed.
struct SalesHistoryServices {
  SalesController* sales = nullptr;
  SettingsService* settings = nullptr;
  CurrencyService* currency = nullptr;
  Navigator* navigator = nullptr;
  LocalRepository* repository = nullptr;
  PdfService* pdf = nullptr;
};

// The sales history screen over the point of sale's controller, which keeps the filters, search and lists so they
// survive leaving the screen: the period chip bar wired to the controller's date filter, the payment chip, the three
// figures, and the cards of the chosen tab ("المبيعات" or "المرتجعات والملغاة"), quotations never among them. A card
// opens the sale's details or asks to cancel it; the report prints the listed sales. A customer the point of sale
// has not loaded (added elsewhere since) is named from the store.
class APP_EXPORT SalesHistoryViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(PeriodFilterBarState* periodBar READ periodBar CONSTANT)
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY salesChanged)
  Q_PROPERTY(QString paymentFilter READ paymentFilter NOTIFY salesChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY salesChanged)
  Q_PROPERTY(QString creditText READ creditText NOTIFY salesChanged)
  Q_PROPERTY(QString cashText READ cashText NOTIFY salesChanged)
  // The sales' cards: "invoiceId", "title", "date", "amount", "discount" (empty when none), "person" (the customer),
  // "badge", "items", "accent", "icon", "cancelled" and "deletable".
  Q_PROPERTY(InvoiceListModel* cards READ cards CONSTANT)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY tabChanged)
  Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)

 public:
  static constexpr int kSalesTab = 0;
  static constexpr int kReturnsTab = 1;

  // Takes the registered services.
  explicit SalesHistoryViewState(QObject* parent = nullptr);
  explicit SalesHistoryViewState(SalesHistoryServices services, QObject* parent = nullptr);
  ~SalesHistoryViewState() override;

  void classBegin() override {}
  // The controller reloads its sales once the screen is built.
  void componentComplete() override;

  PeriodFilterBarState* periodBar() const { return m_periodBar; }
  int tab() const { return m_tab; }
  void setTab(int tab);
  bool loading() const;
  QString paymentFilter() const;
  QString search() const;
  void setSearch(const QString& text);
  QString totalText() const;
  QString creditText() const;
  QString cashText() const;
  InvoiceListModel* cards() { return &m_cards; }
  QString emptyMessage() const;
  bool printing() const { return m_printing; }

  Q_INVOKABLE void choosePayment(const QString& key);
  // The details sheet of the listed sale with that id.
  Q_INVOKABLE void openSale(const QString& id);
  // The cancel-and-archive confirmation of the listed sale with that id.
  Q_INVOKABLE void askCancel(const QString& id);
  Q_INVOKABLE void startReport();
  // The listed live sales as the history report, opened in the preview; nothing to print says so instead.
  QCoro::Task<> printReport();

 signals:
  void tabChanged();
  void salesChanged();
  void searchChanged();
  void printingChanged();

 private:
  QString amount(double value) const;
  std::optional<QString> knownName(const QString& customerId) const;
  QString customerName(const SaleModel& sale) const;
  InvoiceCard card(const SaleModel& sale) const;
  void showCards();
  std::optional<SaleModel> listedSale(const QString& id) const;
  // Reads the names of the listed sales' customers that the point of sale does not hold.
  void lookUpUnknownCustomers();
  QCoro::Task<> lookUp(QStringList ids);
  void setPrinting(bool printing);

  QPointer<SalesController> m_sales;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  LocalRepository* m_repository;
  QPointer<PdfService> m_pdf;
  PeriodFilterBarState* m_periodBar = nullptr;
  int m_tab = kSalesTab;
  InvoiceListModel m_cards{InvoiceListModel::Kind::Sale};
  QHash<QString, QString> m_storeNames;
  QSet<QString> m_askedIds;
  bool m_printing = false;
};
