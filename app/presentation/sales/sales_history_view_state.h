#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>

#include "app_export.h"
#include "presentation/widgets/period_filter_bar_state.h"

class CurrencyService;
class Navigator;
class SalesController;
class SaleModel;
class SettingsService;

// The sales history screen over the point of sale's controller, which keeps the filters, search and lists so they
// survive leaving the screen: the period chip bar wired to the controller's date filter, the payment chip, the three
// figures, and the cards of the chosen tab ("المبيعات" or "المرتجعات والملغاة"), quotations never among them.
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
  // Maps with "id", "title", "date", "amount", "discount" (empty when none), "customer", "badge", "items", "accent",
  // "icon", "cancelled" and "deletable".
  Q_PROPERTY(QVariantList cards READ cards NOTIFY salesChanged)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY tabChanged)

 public:
  static constexpr int kSalesTab = 0;
  static constexpr int kReturnsTab = 1;

  // Takes the registered services.
  explicit SalesHistoryViewState(QObject* parent = nullptr);
  SalesHistoryViewState(SalesController* sales, SettingsService* settings, CurrencyService* currency,
                        Navigator* navigator, QObject* parent = nullptr);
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
  QVariantList cards() const;
  QString emptyMessage() const;

  Q_INVOKABLE void choosePayment(const QString& key);

 signals:
  void tabChanged();
  void salesChanged();
  void searchChanged();

 private:
  QString amount(double value) const;
  QString customerName(const SaleModel& sale) const;
  QVariantMap card(const SaleModel& sale) const;

  QPointer<SalesController> m_sales;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  PeriodFilterBarState* m_periodBar = nullptr;
  int m_tab = kSalesTab;
};
