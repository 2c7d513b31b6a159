#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <chrono>

#include "app_export.h"
#include "presentation/dashboard/home/dashboard_figures.h"
#include "presentation/frame/screen_controller.h"
#include "services/repository/figure_reads.h"

class CurrencyService;
class LocalDbService;
class LocalRepository;
class MainController;
class ReloadGate;
class SettingsService;

struct DashboardServices {
  LocalRepository& repository;
  LocalDbService& store;                // the sums the store works out itself (FigureReads)
  SettingsService* settings = nullptr;  // the snapshot's period; without it the day
  CurrencyService* currency = nullptr;
  MainController* tabs = nullptr;  // the figures are read again whenever a tab is shown
};

// The home dashboard's figures: four all-time figures and a snapshot of today or this month, read from the local
// store whatever the user's rights (the screen decides what it shows). It writes only the snapshot's period.
//
// It keeps itself current: a pull or realtime change of the tables behind the figures, and a tab shown after work
// elsewhere, schedule a refresh; refreshes coalesce through a ReloadGate (kRefreshDelay after the last notice, never
// two at once).
class APP_EXPORT DashboardController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(double totalSales READ totalSales NOTIFY figuresChanged)
  Q_PROPERTY(double salesProfit READ salesProfit NOTIFY figuresChanged)
  Q_PROPERTY(double expectedInventoryProfit READ expectedInventoryProfit NOTIFY figuresChanged)
  Q_PROPERTY(double supplierDebt READ supplierDebt NOTIFY figuresChanged)
  Q_PROPERTY(double summaryNetSales READ summaryNetSales NOTIFY summaryChanged)
  Q_PROPERTY(double summaryExpenses READ summaryExpenses NOTIFY summaryChanged)
  Q_PROPERTY(double summaryNetProfit READ summaryNetProfit NOTIFY summaryChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(bool hideSummaryValues READ hideSummaryValues WRITE setHideSummaryValues NOTIFY hidingChanged)
  Q_PROPERTY(bool hideOverviewValues READ hideOverviewValues WRITE setHideOverviewValues NOTIFY hidingChanged)
  Q_PROPERTY(QString summaryPeriod READ summaryPeriod NOTIFY summaryPeriodChanged)
  Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencySymbolChanged)

 public:
  static constexpr std::chrono::milliseconds kRefreshDelay{250};

  explicit DashboardController(DashboardServices services, QObject* parent = nullptr);
  explicit DashboardController(QObject* parent = nullptr);
  ~DashboardController() override;

  void onInit();
  void onClose();

  double totalSales() const { return m_overview.totalSales; }
  double salesProfit() const { return m_overview.salesProfit; }
  double expectedInventoryProfit() const { return m_overview.expectedInventoryProfit; }
  double supplierDebt() const { return m_overview.supplierDebt; }
  double summaryNetSales() const { return m_summary.netSales; }
  double summaryExpenses() const { return m_summary.expenses; }
  double summaryNetProfit() const { return m_summary.netProfit; }
  bool isLoading() const { return isBusyWith(Work::Reading); }
  bool hideSummaryValues() const { return m_hideSummary; }
  bool hideOverviewValues() const { return m_hideOverview; }
  void setHideSummaryValues(bool hide);
  void setHideOverviewValues(bool hide);
  QString summaryPeriod() const;
  QString currencySymbol() const;

  // Recomputes every figure; the loading skeleton shows only until the first load has completed. A call while a
  // fetch runs is folded into one more fetch, kRefreshDelay after it.
  QCoro::Task<> fetchStats(bool showLoading = true);
  Q_INVOKABLE void scheduleRefresh();
  // "today" or "month": stored as the shop's preference, then the snapshot alone is recomputed.
  QCoro::Task<> setSummaryPeriod(QString period);
  Q_INVOKABLE void chooseSummaryPeriod(const QString& period);

  int fetches() const;

 signals:
  void figuresChanged();
  void summaryChanged();
  void hidingChanged();
  void summaryPeriodChanged();
  void currencySymbolChanged();

 private:
  QCoro::Task<> fetch(bool showLoading);
  QCoro::Task<> updateSummary();

  LocalRepository& m_repository;
  FigureReads m_sums;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<MainController> m_tabs;
  ReloadGate* m_gate;
  DashboardOverview m_overview;
  DashboardSummary m_summary;
  bool m_hasLoadedOnce = false;
  bool m_showLoadingNext = true;
  bool m_hideSummary = false;
  bool m_hideOverview = false;
  // Each snapshot computation takes a number; an older one that ends after a newer one is dropped.
  quint64 m_summaryRound = 0;
};
