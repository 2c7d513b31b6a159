#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/settled_search.h"
#include "presentation/sales/history/sales_list.h"

class LocalRepository;
class SettingsService;

// The saved sales the history shows: the list as last read (deleted sales too when the setting asks), its search,
// period and payment filters and the four figures over what they keep. The point of sale owns it, so the filters
// outlive the history screen; the point of sale reloads it when the sales change.
class APP_EXPORT SalesHistoryList : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString salesSearch READ salesSearch WRITE setSalesSearch NOTIFY salesSearchChanged)
  Q_PROPERTY(QString dateMode READ dateMode NOTIFY salesChanged)
  Q_PROPERTY(QString paymentFilter READ paymentFilter WRITE filterSalesByPaymentType NOTIFY salesChanged)
  Q_PROPERTY(double statTotal READ statTotal NOTIFY salesChanged)
  Q_PROPERTY(int statCount READ statCount NOTIFY salesChanged)
  Q_PROPERTY(double statPaid READ statPaid NOTIFY salesChanged)
  Q_PROPERTY(double statRemaining READ statRemaining NOTIFY salesChanged)

 public:
  SalesHistoryList(LocalRepository& repository, SettingsService* settings, QObject* parent = nullptr);

  // Replaces the list when the read returns and filters it again, unless a newer load did already (LoadOrder).
  QCoro::Task<> loadSales();
  // Empties the list and its search and payment filter.
  void clear();

  const QList<SaleModel>& sales() const { return m_sales; }
  const QList<SaleModel>& filteredSales() const { return m_filteredSales; }
  QString salesSearch() const { return m_salesSearch.text(); }
  void setSalesSearch(const QString& text);
  QString dateMode() const { return m_period.mode; }
  const PeriodFilter& dateFilter() const { return m_period; }
  QString paymentFilter() const { return m_paymentFilter; }
  void filterSalesByDate(const QString& mode, std::optional<QDate> date);
  void filterSalesByDateRange(QDate first, QDate last);
  void clearSaleDateFilter();
  void filterSalesByPaymentType(const QString& type);
  void filterSales();
  double statTotal() const { return m_figures.total; }
  int statCount() const { return m_figures.count; }
  double statPaid() const { return m_figures.paid; }
  double statRemaining() const { return m_figures.remaining; }

 signals:
  void salesChanged();
  void salesSearchChanged();

 private:
  LocalRepository& m_repository;
  QPointer<SettingsService> m_settings;
  LoadOrder m_loads;
  QList<SaleModel> m_sales;
  QList<SaleModel> m_filteredSales;
  SettledSearch m_salesSearch;
  PeriodFilter m_period;
  QString m_paymentFilter = QStringLiteral("all");
  SalesList::Figures m_figures;
};
