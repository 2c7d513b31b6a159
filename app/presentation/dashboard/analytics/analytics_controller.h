#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <chrono>

#include "app_export.h"
#include "presentation/dashboard/analytics/analytics_figures.h"
#include "presentation/dashboard/analytics/analytics_period.h"
#include "presentation/dashboard/analytics/supplier_sales_analysis.h"
#include "presentation/frame/screen_controller.h"
#include "services/repository/figure_reads.h"

class CurrencyService;
class LocalDbService;
class LocalRepository;
class ReloadGate;
class ReportDocuments;
class SettingsService;

struct AnalyticsServices {
  LocalRepository& repository;
  LocalDbService& store;                // the sums the store works out itself (FigureReads)
  SettingsService* settings = nullptr;  // the low-stock threshold; 0 without it
  CurrencyService* currency = nullptr;
  ReportDocuments* documents = nullptr;
};

// The figures of a chosen period for the reports centre and its documents. It only reads. A change of the period
// reloads at once; pulls and realtime changes of the tables behind the figures reload through a ReloadGate, one
// reload kRefreshDelay after a burst and never two at once, so the newest reload's figures are the ones left.
class APP_EXPORT AnalyticsController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(QString filterPreset READ filterPreset NOTIFY periodChanged)
  Q_PROPERTY(QDate startDate READ startDate NOTIFY periodChanged)
  Q_PROPERTY(QDate endDate READ endDate NOTIFY periodChanged)
  Q_PROPERTY(QString activeFilterLabel READ activeFilterLabel NOTIFY periodChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)
  Q_PROPERTY(double totalSales READ totalSales NOTIFY figuresChanged)
  Q_PROPERTY(double cashSales READ cashSales NOTIFY figuresChanged)
  Q_PROPERTY(double creditSales READ creditSales NOTIFY figuresChanged)
  Q_PROPERTY(double salesProfit READ salesProfit NOTIFY figuresChanged)
  Q_PROPERTY(int salesCount READ salesCount NOTIFY figuresChanged)
  Q_PROPERTY(double totalPurchases READ totalPurchases NOTIFY figuresChanged)
  Q_PROPERTY(double cashPurchases READ cashPurchases NOTIFY figuresChanged)
  Q_PROPERTY(double creditPurchases READ creditPurchases NOTIFY figuresChanged)
  Q_PROPERTY(int purchasesCount READ purchasesCount NOTIFY figuresChanged)
  Q_PROPERTY(double totalExpenses READ totalExpenses NOTIFY figuresChanged)
  Q_PROPERTY(double totalDeposits READ totalDeposits NOTIFY figuresChanged)
  Q_PROPERTY(double totalWithdrawals READ totalWithdrawals NOTIFY figuresChanged)
  Q_PROPERTY(double inventoryCostValue READ inventoryCostValue NOTIFY figuresChanged)
  Q_PROPERTY(double inventorySaleValue READ inventorySaleValue NOTIFY figuresChanged)
  Q_PROPERTY(double inventoryExpectedProfit READ inventoryExpectedProfit NOTIFY figuresChanged)
  Q_PROPERTY(double netProfitAmount READ netProfitAmount NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList topSellingProducts READ topSellingProducts NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList topProfitableProducts READ topProfitableProducts NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList stockByCategory READ stockByCategory NOTIFY figuresChanged)
  Q_PROPERTY(QVariantList expensesByCategory READ expensesByCategory NOTIFY figuresChanged)
  Q_PROPERTY(bool showAllStockCategories MEMBER m_showAllStockCategories NOTIFY switchesChanged)
  Q_PROPERTY(bool showAllExpenseCategories MEMBER m_showAllExpenseCategories NOTIFY switchesChanged)
  Q_PROPERTY(bool showAllAlertItems MEMBER m_showAllAlertItems NOTIFY switchesChanged)
  Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY currencySymbolChanged)
  Q_PROPERTY(bool isLoadingSupplierReport READ isLoadingSupplierReport NOTIFY isLoadingSupplierReportChanged)
  Q_PROPERTY(
      QString supplierSearchQuery READ supplierSearchQuery WRITE setSupplierSearchQuery NOTIFY supplierViewChanged)
  Q_PROPERTY(QString supplierSortOption READ supplierSortOption WRITE setSupplierSortOption NOTIFY supplierViewChanged)
  Q_PROPERTY(
      QVariantList filteredSupplierSalesGroups READ filteredSupplierSalesGroupsForView NOTIFY supplierViewChanged)
  Q_PROPERTY(double totalSupplierReportQuantity READ totalSupplierReportQuantity NOTIFY supplierViewChanged)
  Q_PROPERTY(double totalSupplierReportSales READ totalSupplierReportSales NOTIFY supplierViewChanged)
  Q_PROPERTY(double totalSupplierReportProfit READ totalSupplierReportProfit NOTIFY supplierViewChanged)
  Q_PROPERTY(QString topProfitableSupplierName READ topProfitableSupplierName NOTIFY supplierViewChanged)

 public:
  static constexpr std::chrono::milliseconds kRefreshDelay{400};

  explicit AnalyticsController(AnalyticsServices services, QObject* parent = nullptr);
  explicit AnalyticsController(QObject* parent = nullptr);
  ~AnalyticsController() override;

  void onInit();
  void onClose();

  const AnalyticsPeriod& period() const { return m_period; }
  QString filterPreset() const { return m_period.preset; }
  QDate startDate() const { return m_period.firstDay(); }
  QDate endDate() const { return m_period.lastDay(); }
  QString activeFilterLabel() const { return m_period.label(); }
  bool isLoading() const { return isBusyWith(Work::Reading); }
  const AnalyticsFigures& figures() const { return m_figures; }
  double totalSales() const { return m_figures.totalSales; }
  double cashSales() const { return m_figures.cashSales; }
  double creditSales() const { return m_figures.creditSales; }
  double salesProfit() const { return m_figures.salesProfit; }
  int salesCount() const { return m_figures.salesCount; }
  double totalPurchases() const { return m_figures.totalPurchases; }
  double cashPurchases() const { return m_figures.cashPurchases; }
  double creditPurchases() const { return m_figures.creditPurchases; }
  int purchasesCount() const { return m_figures.purchasesCount; }
  double totalExpenses() const { return m_figures.totalExpenses; }
  double totalDeposits() const { return m_figures.totalDeposits; }
  double totalWithdrawals() const { return m_figures.totalWithdrawals; }
  double inventoryCostValue() const { return m_figures.inventoryCostValue; }
  double inventorySaleValue() const { return m_figures.inventorySaleValue; }
  double inventoryExpectedProfit() const { return m_figures.inventoryExpectedProfit(); }
  double netProfitAmount() const { return m_figures.netProfit(); }
  QVariantList topSellingProducts() const { return toVariantList(m_figures.topSellingProducts); }
  QVariantList topProfitableProducts() const { return toVariantList(m_figures.topProfitableProducts); }
  QVariantList stockByCategory() const { return toVariantList(m_figures.stockByCategory); }
  QVariantList expensesByCategory() const { return toVariantList(m_figures.expensesByCategory); }
  const QList<PersonModel>& topCustomers() const { return m_figures.topCustomers; }
  QString currencySymbol() const;

  // The supplier analysis of the period, as the last run left it, and the view of it the search and sort choose.
  const QList<SupplierSalesReportGroup>& supplierSalesGroups() const { return m_supplierGroups; }
  bool isLoadingSupplierReport() const { return m_supplierRuns > 0; }
  QString supplierSearchQuery() const { return m_supplierQuery; }
  void setSupplierSearchQuery(const QString& query);
  QString supplierSortOption() const { return m_supplierSort; }
  void setSupplierSortOption(const QString& option);
  QList<SupplierSalesReportGroup> filteredSupplierSalesGroups() const;
  QVariantList filteredSupplierSalesGroupsForView() const;
  // Totals of all groups, whatever the search.
  double totalSupplierReportQuantity() const;
  double totalSupplierReportSales() const;
  double totalSupplierReportProfit() const;
  QString topProfitableSupplierName() const;
  // The analysis alone, for the supplier report's screen; a failure is logged and leaves the groups as they were.
  QCoro::Task<> loadSupplierSalesAndProfits();
  // Hands the groups listed and the totals of all groups to the supplier sales and profit document.
  QCoro::Task<> exportSupplierSalesReportPdf();

  // Reads every figure of the current period (a clock preset is worked out again first). A call during a running
  // load runs once more after it.
  QCoro::Task<> loadAllReports();
  Q_INVOKABLE void scheduleRefresh();
  // The chips: a clock preset, or a picked month, year or range of days; each reloads.
  QCoro::Task<> setPresetDateRange(QString preset);
  QCoro::Task<> pickMonth(int year, int month);
  QCoro::Task<> pickYear(int year);
  QCoro::Task<> pickRange(QDate first, QDate last);
  Q_INVOKABLE void choosePreset(const QString& preset);
  Q_INVOKABLE void chooseMonth(int year, int month);
  Q_INVOKABLE void chooseYear(int year);
  Q_INVOKABLE void chooseRange(QDate first, QDate last);
  // Hands the figures of the period to the analytics document; one at a time: a second asked while the first is
  // being laid out does nothing.
  QCoro::Task<> exportAnalyticsReport();
  bool isExporting() const { return m_isExporting; }

  int loads() const;

 signals:
  void periodChanged();
  void isExportingChanged();
  void figuresChanged();
  void switchesChanged();
  void currencySymbolChanged();
  void isLoadingSupplierReportChanged();
  void supplierViewChanged();

 private:
  QCoro::Task<> load();
  // Reads the purchases' lines and builds the groups; the other sources are read by the caller.
  QCoro::Task<> analyseSuppliers(SupplierSalesAnalysis::Sources sources);
  void setSupplierGroups(QList<SupplierSalesReportGroup> groups);
  QCoro::Task<> usePeriod(AnalyticsPeriod period);

  LocalRepository& m_repository;
  FigureReads m_sums;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  ReportDocuments* m_documents;
  ReloadGate* m_gate;
  AnalyticsPeriod m_period;
  AnalyticsFigures m_figures;
  bool m_isExporting = false;
  bool m_hasLoadedOnce = false;
  bool m_showAllStockCategories = false;
  bool m_showAllExpenseCategories = false;
  bool m_showAllAlertItems = false;
  QList<SupplierSalesReportGroup> m_supplierGroups;
  QString m_supplierQuery;
  QString m_supplierSort = SupplierSalesAnalysis::kProfitDesc;
  int m_supplierRuns = 0;  // analyses running; runs may overlap, the last to end leaves its groups
  quint64 m_supplierRound = 0;
};
