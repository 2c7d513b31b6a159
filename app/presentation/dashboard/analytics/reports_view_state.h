#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app_export.h"
#include "presentation/dashboard/analytics/analytics_lease.h"
#include "presentation/dashboard/analytics/report_amounts.h"

class AnalyticsController;
class Navigator;
class ReportPeriodBar;

// The reports centre over the analytics controller: the figure tiles and their grids, the expense and stock
// categories (eight until shown all), the top products, the stock alerts in their four groups, and the layout the
// width chooses. It keeps nothing of the report itself: each list is worked out from the controller when read, so
// the screen redraws on every change of the controller. The controller it built goes with it.
class APP_EXPORT ReportsViewState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ReportPeriodBar* periodBar READ periodBar CONSTANT)
  Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
  Q_PROPERTY(int salesColumns READ salesColumns NOTIFY layoutChanged)
  Q_PROPERTY(double salesRatio READ salesRatio NOTIFY layoutChanged)
  Q_PROPERTY(int purchaseColumns READ purchaseColumns NOTIFY layoutChanged)
  Q_PROPERTY(double purchaseRatio READ purchaseRatio NOTIFY layoutChanged)
  Q_PROPERTY(int listHeight READ listHeight NOTIFY layoutChanged)
  Q_PROPERTY(int alertColumns READ alertColumns NOTIFY layoutChanged)
  Q_PROPERTY(bool showSkeleton READ showSkeleton NOTIFY reportChanged)
  // The analytics document is being laid out: the screen holds a modal progress meanwhile.
  Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)
  // Tiles: maps with "title", "value", "icon" and "colour".
  Q_PROPERTY(QVariantList salesTiles READ salesTiles NOTIFY reportChanged)
  Q_PROPERTY(QVariantList purchaseTiles READ purchaseTiles NOTIFY reportChanged)
  Q_PROPERTY(QString supplierProfitText READ supplierProfitText NOTIFY reportChanged)
  Q_PROPERTY(QString expensesTotalText READ expensesTotalText NOTIFY reportChanged)
  // Category rows: maps with "name", "text" (amount and share, or the share), "share" (0..1) and "colour".
  Q_PROPERTY(QVariantList expenseRows READ expenseRows NOTIFY reportChanged)
  Q_PROPERTY(bool expensesFoldable READ expensesFoldable NOTIFY reportChanged)
  Q_PROPERTY(QString expensesToggleText READ expensesToggleText NOTIFY reportChanged)
  Q_PROPERTY(QVariantList stockRows READ stockRows NOTIFY reportChanged)
  Q_PROPERTY(bool stockFoldable READ stockFoldable NOTIFY reportChanged)
  Q_PROPERTY(QString stockToggleText READ stockToggleText NOTIFY reportChanged)
  // The first five of each ranking: maps with "name" and "value".
  Q_PROPERTY(QVariantList topSelling READ topSelling NOTIFY reportChanged)
  Q_PROPERTY(QVariantList topProfitable READ topProfitable NOTIFY reportChanged)
  // The non-empty alert groups: badges ("label", "count", "colour") and cards ("key", "title", "icon", "colour",
  // "countText", "rows" of "number", "name" and "detail", "foldable").
  Q_PROPERTY(QVariantList alertBadges READ alertBadges NOTIFY reportChanged)
  Q_PROPERTY(QVariantList alertCards READ alertCards NOTIFY reportChanged)
  Q_PROPERTY(QString alertsToggleText READ alertsToggleText NOTIFY reportChanged)

 public:
  static constexpr double kWideWidth = 850;
  static constexpr double kMaxContentWidth = 1100;
  static constexpr double kTwoAlertCardsWidth = 750;
  static constexpr int kFoldedRows = 8;
  static constexpr int kFoldedAlertRows = 5;
  static constexpr int kListRows = 5;

  // Over the running application's services (startup/compose_dashboard.cpp).
  explicit ReportsViewState(QObject* parent = nullptr);
  ReportsViewState(ReportScreenServices services, QObject* parent);
  ~ReportsViewState() override;

  AnalyticsController* controller() const { return m_lease.get(); }
  ReportPeriodBar* periodBar() const { return m_periodBar; }
  double screenWidth() const { return m_screenWidth; }
  void setScreenWidth(double width);
  bool wide() const { return m_screenWidth >= kWideWidth; }
  int salesColumns() const;
  double salesRatio() const;
  int purchaseColumns() const;
  double purchaseRatio() const;
  int listHeight() const { return wide() ? 240 : 200; }
  int alertColumns() const;
  bool showSkeleton() const;
  bool isExporting() const;
  QVariantList salesTiles() const;
  QVariantList purchaseTiles() const;
  QString supplierProfitText() const;
  QString expensesTotalText() const;
  QVariantList expenseRows() const;
  bool expensesFoldable() const;
  QString expensesToggleText() const;
  QVariantList stockRows() const;
  bool stockFoldable() const;
  QString stockToggleText() const;
  QVariantList topSelling() const;
  QVariantList topProfitable() const;
  QVariantList alertBadges() const;
  QVariantList alertCards() const;
  QString alertsToggleText() const;

  Q_INVOKABLE void toggleExpenses();
  Q_INVOKABLE void toggleStock();
  Q_INVOKABLE void toggleAlerts();
  Q_INVOKABLE void openJournal();
  Q_INVOKABLE void openSupplierReport();
  Q_INVOKABLE void exportReport();

 signals:
  void layoutChanged();
  void isExportingChanged();
  void reportChanged();

 private:
  QVariantList topOf(const QVariantList& ranking, bool amounts) const;

  AnalyticsLease m_lease;
  QPointer<Navigator> m_navigator;
  ReportAmounts m_amounts;
  ReportPeriodBar* m_periodBar;
  double m_screenWidth = 0;
};
