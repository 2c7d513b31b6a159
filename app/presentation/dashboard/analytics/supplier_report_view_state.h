#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>

#include "app_export.h"
#include "presentation/dashboard/analytics/analytics_lease.h"
#include "presentation/dashboard/analytics/report_amounts.h"
#include "presentation/frame/row_list_model.h"

class AnalyticsController;
class Navigator;
class ReportPeriodBar;

// The supplier products sales report over the analytics controller, which keeps the groups, their order, the search
// and the totals: this state holds only which cards are open (by supplier id, "__general__" for the products without
// a supplier) and the layout. The cards open all together once, when the first groups show; after that loads,
// periods and searches open nothing by themselves. Each product line shows its margin (profit over sales), green from
// 20 %, blue above 0 and grey otherwise. The search starts empty on every opening.
class APP_EXPORT SupplierReportViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(ReportPeriodBar* periodBar READ periodBar CONSTANT)
  Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutChanged)
  Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
  Q_PROPERTY(int summaryColumns READ summaryColumns NOTIFY layoutChanged)
  Q_PROPERTY(double summaryRatio READ summaryRatio NOTIFY layoutChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY reportChanged)
  // Maps with "title", "value", "icon" and "colour".
  Q_PROPERTY(QVariantList summaryCards READ summaryCards NOTIFY reportChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY reportChanged)
  Q_PROPERTY(QString sortOption READ sortOption WRITE setSortOption NOTIFY reportChanged)
  Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
  Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY reportChanged)
  // The shown groups: rows with "key", "name", "count", "salesText", "profitText", "profitColour", "withoutSupplier",
  // "open" and "items" (the group's table, maps with "name", "category", "quantity", "cost", "price", "sales",
  // "profit", "profitColour", "margin" and "marginColour").
  Q_PROPERTY(QAbstractItemModel* groups READ groups CONSTANT)
  Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY reportChanged)
  Q_PROPERTY(bool allOpen READ allOpen NOTIFY reportChanged)
  Q_PROPERTY(QString expandText READ expandText NOTIFY reportChanged)

 public:
  static constexpr double kWideWidth = 750;
  static inline const QString kGeneralKey = QStringLiteral("__general__");

  // Over the running application's services (startup/compose_dashboard.cpp).
  explicit SupplierReportViewState(QObject* parent = nullptr);
  SupplierReportViewState(ReportScreenServices services, QObject* parent);
  ~SupplierReportViewState() override;

  void classBegin() override {}
  // Reloads the groups of the controller's period, then opens them all.
  void componentComplete() override;

  AnalyticsController* controller() const { return m_lease.get(); }
  ReportPeriodBar* periodBar() const { return m_periodBar; }
  double screenWidth() const { return m_screenWidth; }
  void setScreenWidth(double width);
  bool wide() const { return m_screenWidth >= kWideWidth; }
  int summaryColumns() const { return wide() ? 4 : 2; }
  double summaryRatio() const;
  bool loading() const;
  QVariantList summaryCards() const;
  QString search() const;
  void setSearch(const QString& text);
  QString sortOption() const;
  void setSortOption(const QString& option);
  static QVariantList sortOptions();
  // The place of the order chosen among sortOptions.
  int sortIndex() const;
  void setSortIndex(int index);
  QAbstractItemModel* groups() { return &m_groups; }
  bool showEmpty() const;
  bool allOpen() const;
  QString expandText() const;
  QSet<QString> openKeys() const { return m_open; }
  // A line's margin in percent: profit over sales, 0 without sales.
  static double margin(double sales, double profit);
  static QString marginColour(double margin);

  Q_INVOKABLE void toggle(const QString& key);
  Q_INVOKABLE void toggleAll();
  Q_INVOKABLE void exportReport();

 signals:
  void layoutChanged();
  void reportChanged();

 private:
  QStringList shownKeys() const;
  void expandAll();
  void openOnce();
  void showGroups();

  AnalyticsLease m_lease;
  QPointer<Navigator> m_navigator;
  ReportAmounts m_amounts;
  ReportPeriodBar* m_periodBar;
  double m_screenWidth = 0;
  QSet<QString> m_open;
  bool m_autoExpanded = false;
  bool m_opening = false;  // the opening load runs (its reads come before the analysis shows itself loading)
  RowListModel m_groups{
      {"key", "name", "count", "salesText", "profitText", "profitColour", "withoutSupplier", "open", "items"}};
};
