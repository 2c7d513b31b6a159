#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/period.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/screen_controller.h"
#include "services/rules/vault_figures.h"

class FinanceDocuments;
class KeyValueStore;
class LocalRepository;
class Navigator;
class SettingsService;

// What the vault and the expenses work with. Only the repository is required: without `may` every write is
// refused, without preferences the repair of old expense-edit rows runs on every start, without documents nothing
// prints.
struct FinanceServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  KeyValueStore* preferences = nullptr;
  // Whether the signed-in account holds a permission: "expenses" for expenses, "vault" for income.
  std::function<bool(const QString& permission)> may;
  FinanceDocuments* documents = nullptr;
  Navigator* navigator = nullptr;
};

// The shop's money: the expense register and every cash-box row, the box's balance and the chosen period's money
// in and out with its breakdown, the expense filter, and writing expenses and income. Every figure comes from the
// one cash-row rule (VaultFigures), so the cards, the breakdown and the reports agree.
class APP_EXPORT FinanceController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(double vaultBalance READ vaultBalance NOTIFY figuresChanged)
  Q_PROPERTY(double totalIncome READ totalIncome NOTIFY figuresChanged)
  Q_PROPERTY(double totalExpense READ totalExpense NOTIFY figuresChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)
  Q_PROPERTY(QString expenseSearchQuery READ expenseSearchQuery WRITE searchExpenses NOTIFY expensesChanged)
  Q_PROPERTY(double totalFilteredExpensesAmount READ totalFilteredExpensesAmount NOTIFY expensesChanged)

 public:
  // Set once the old expense-edit rows of this store were repaired.
  static inline const QString kRepairKey = QStringLiteral("expense_edit_rows_repaired");

  FinanceController(FinanceServices services, QObject* parent = nullptr);
  // Composed from the registered services (startup/compose_finance.cpp), as the screen controllers are registered.
  explicit FinanceController(QObject* parent);
  ~FinanceController() override;

  // Start: the first load and the reload when the archived rows are shown or hidden.
  void onInit();
  // Reloads both lists and applies the period and the expense filter again; never fails.
  QCoro::Task<> fetchData();

  const QList<ExpenseModel>& expenses() const { return m_expenses; }
  // Every row above 0.001 in magnitude.
  const QList<VaultTransactionModel>& transactions() const { return m_transactions; }
  // The period's cash rows, newest first (equal dates by id, descending).
  const QList<VaultTransactionModel>& filteredTransactions() const { return m_filteredTransactions; }
  double vaultBalance() const { return m_vaultBalance; }
  double totalIncome() const { return m_totals.income; }
  double totalExpense() const { return m_totals.expense; }
  bool isLoading() const { return isBusyWith(Work::Reading); }
  const std::optional<DateTime>& startDate() const { return m_startDate; }
  const std::optional<DateTime>& endDate() const { return m_endDate; }

  // The vault period: whole days from the start's day through the end's; none unless both are given.
  void filterTransactions(std::optional<DateTime> start, std::optional<DateTime> end);
  VaultFigures::Breakdown getBalanceDetails() const { return VaultFigures::breakdown(m_filteredTransactions); }

  // The expense filter: a search (lower case, trimmed) of title and category, and a period.
  QString expenseSearchQuery() const { return m_expenseSearch; }
  void searchExpenses(const QString& text);
  void filterExpensesByDate(const QString& kind, std::optional<QDate> date);
  void setExpenseDateRange(QDate start, QDate end);
  const PeriodFilter& expenseFilter() const { return m_expenseFilter; }
  const QList<ExpenseModel>& filteredExpenses() const { return m_filteredExpenses; }
  double totalFilteredExpensesAmount() const;
  QString expensesPeriodLabel() const;

  // Writes; true when written (the sheet closes then). Amounts go through the money module.
  QCoro::Task<bool> addExpense(QString title, double amount, QString category, DateTime date);
  QCoro::Task<bool> updateExpense(ExpenseModel expense, QString title, double amount, QString category, DateTime date);
  QCoro::Task<bool> deleteExpenseWithVaultReversal(ExpenseModel expense);
  QCoro::Task<bool> addIncome(QString title, double amount, QString notes);

  QCoro::Task<> printTransactionReceipt(VaultTransactionModel row);
  QCoro::Task<> printThermalTransactionReceipt(VaultTransactionModel row, std::optional<QString> category = {});
  QCoro::Task<> printThermalExpenseReceipt(ExpenseModel expense);
  QCoro::Task<> printExpenseReceipt(ExpenseModel expense);
  QCoro::Task<> printFilteredExpensesReport();
  QCoro::Task<> generatePdfReport();

 signals:
  void figuresChanged();
  void expensesChanged();

 private:
  bool allowed(const QString& permission);
  std::optional<double> checkedAmount(double amount);
  // `expense` with the typed title, amount, category and date, as an add and an edit check them: none, with the
  // warning shown, when the amount or the title is refused.
  std::optional<ExpenseModel> checkedExpense(ExpenseModel expense, const QString& title, double amount,
                                             const QString& category, const DateTime& date);
  QCoro::Task<bool> repairEditRows(QList<VaultTransactionModel> rows, QList<ExpenseModel> expenses);
  QCoro::Task<> storeCategory(QString category);
  // Awaits a document handed to the preview; a failure is logged and shown, never taken for done.
  QCoro::Task<> handOver(QCoro::Task<> document, QString operation);
  void applyExpenseFilter();

  LocalRepository& m_repository;
  SettingsService* m_settings;
  KeyValueStore* m_preferences;
  std::function<bool(const QString&)> m_may;
  FinanceDocuments* m_documents;
  LoadOrder m_loads;
  bool m_repaired = false;

  QList<ExpenseModel> m_expenses;
  QList<VaultTransactionModel> m_transactions;
  QList<VaultTransactionModel> m_filteredTransactions;
  double m_vaultBalance = 0;
  VaultFigures::Totals m_totals;
  std::optional<DateTime> m_startDate;
  std::optional<DateTime> m_endDate;
  QString m_expenseSearch;
  PeriodFilter m_expenseFilter;
  QList<ExpenseModel> m_filteredExpenses;
};
