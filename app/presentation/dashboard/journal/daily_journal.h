#pragma once

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "app_export.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/dashboard/home/dashboard_figures.h"
#include "services/documents/reports/analytics_reports.h"

class LocalRepository;
class ReportDocuments;

// Everything the store recorded on one local calendar day, as the journal shows it and its document prints it.
struct APP_EXPORT DailyJournalDay {
  QDate day;
  QList<SaleModel> sales;    // made that day, newest first; quotations left out
  // The returns (full or partial) made that day, whenever their sale was made, newest first, each with its sale and
  // what the day's sales figure took off for it.
  QList<DailyReturn> returns;
  QList<PurchaseModel> purchases;
  QList<ExpenseModel> expenses;
  QList<VaultTransactionModel> rows;  // every vault row of the day, book entries included
  QHash<QString, QString> customerNames;
  QHash<QString, QString> supplierNames;

  // Sales less what went back that day (the one profit rule's values), split into the paid part and credit; the
  // purchases likewise.
  double totalSales = 0;
  double cashSales = 0;
  double creditSales = 0;
  double totalPurchases = 0;
  double totalExpenses = 0;
  // The cash rows' sum (VaultLedger::isCash); on a day without one, what the invoices paid less the expenses.
  double netCash = 0;

  bool isEmpty() const {
    return sales.isEmpty() && returns.isEmpty() && purchases.isEmpty() && expenses.isEmpty() && rows.isEmpty();
  }
  QString customerName(const SaleModel& sale) const;
  QString supplierName(const PurchaseModel& purchase) const;

  // The day's records from the whole lists, with their figures.
  static DailyJournalDay of(QDate day, const QList<SaleModel>& sales, const SaleLines& lines,
                            const QList<PurchaseModel>& purchases, const QList<ExpenseModel>& expenses,
                            const QList<VaultTransactionModel>& rows, const QList<PersonModel>& persons);
};

// How the journal shows one sale or vault row.
namespace JournalRows {
// "نقدي" for a cash sale, "آجل" for any other (partial included).
APP_EXPORT QString paymentBadge(const SaleModel& sale);
// "مدفوع بالكامل", or "متبقي: " and what is left to pay.
APP_EXPORT QString remainingText(double total, double amountPaid);
// The Arabic label of a vault row's type ("إيداع نقدي", "خصم مكتسب (وفر للمنشأة)", ...).
APP_EXPORT QString vaultTypeLabel(const VaultTransactionModel& row);
// "+" or "-" as the row moved money or a balance.
APP_EXPORT QString vaultSign(const VaultTransactionModel& row);
// Discounts and debt adjustments: entries in a ledger that moved no cash ("تسوية دفترية").
APP_EXPORT bool isBookEntry(const VaultTransactionModel& row);
}  // namespace JournalRows

// The daily journal's model: the selected day, its records and figures, and the day's document. It reloads only
// when the day changes or it is asked to; loads may overlap (quick day steps), and only the newest load's day is
// shown.
class APP_EXPORT DailyJournal : public QObject {
  Q_OBJECT
  Q_PROPERTY(QDate selectedDay READ selectedDay NOTIFY selectedDayChanged)
  Q_PROPERTY(bool isToday READ isToday NOTIFY selectedDayChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)
  Q_PROPERTY(double totalSales READ totalSales NOTIFY dayLoaded)
  Q_PROPERTY(double cashSales READ cashSales NOTIFY dayLoaded)
  Q_PROPERTY(double creditSales READ creditSales NOTIFY dayLoaded)
  Q_PROPERTY(double totalPurchases READ totalPurchases NOTIFY dayLoaded)
  Q_PROPERTY(double totalExpenses READ totalExpenses NOTIFY dayLoaded)
  Q_PROPERTY(double netCash READ netCash NOTIFY dayLoaded)

 public:
  DailyJournal(LocalRepository& repository, ReportDocuments* documents, QObject* parent = nullptr);

  QDate selectedDay() const { return m_selected; }
  bool isToday() const;
  bool isLoading() const { return m_loads > 0; }
  bool isExporting() const { return m_isExporting; }
  const DailyJournalDay& day() const { return m_day; }
  double totalSales() const { return m_day.totalSales; }
  double cashSales() const { return m_day.cashSales; }
  double creditSales() const { return m_day.creditSales; }
  double totalPurchases() const { return m_day.totalPurchases; }
  double totalExpenses() const { return m_day.totalExpenses; }
  double netCash() const { return m_day.netCash; }

  // Reads the selected day again.
  QCoro::Task<> load();
  // By the calendar, without bound; each loads the day chosen.
  QCoro::Task<> stepDays(int days);
  QCoro::Task<> showDay(QDate day);
  QCoro::Task<> showToday();
  // Hands the day shown to the journal document.
  QCoro::Task<> exportDay();

 signals:
  void selectedDayChanged();
  void isLoadingChanged();
  void isExportingChanged();
  void dayLoaded();
  void messageShown(const QString& title, const QString& message);

 private:
  LocalRepository& m_repository;
  ReportDocuments* m_documents;
  QDate m_selected;
  DailyJournalDay m_day;
  int m_loads = 0;
  quint64 m_round = 0;
  bool m_isExporting = false;
};
