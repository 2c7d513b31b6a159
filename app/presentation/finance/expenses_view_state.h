#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/expense_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"

class AuthService;
class CategoryController;
class CurrencyService;
class FinanceController;
class Navigator;
class SettingsService;

// The expense register over FinanceController, which keeps the expenses, the search and the period: the two figure
// cards, the period chip bar and the sentence of the period chosen, the cards with their category's look, the empty
// texts by the filter, and the add, edit and delete actions, shown only to an account that may change expenses.
class APP_EXPORT ExpensesViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(PeriodFilterBarState* periodBar READ periodBar CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  // Rows with "expenseId", "title", "category", "colour", "icon", "creator", "amount" and "date", newest first.
  Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
  // Whether a period narrows the list, and the sentence that names it.
  Q_PROPERTY(bool periodSet READ periodSet NOTIFY changed)
  Q_PROPERTY(QString periodSentence READ periodSentence NOTIFY changed)
  Q_PROPERTY(bool canWrite READ canWrite NOTIFY changed)

 public:
  // A category's colour and Material icon on the cards.
  struct Look {
    QString colour;
    QString icon;
  };

  explicit ExpensesViewState(QObject* parent = nullptr);
  ExpensesViewState(FinanceController* finance, CategoryController* categories, SettingsService* settings,
                    CurrencyService* currency, AuthService* auth, Navigator* navigator, QObject* parent = nullptr);
  ~ExpensesViewState() override;

  void classBegin() override {}
  // The controllers reload once the screen is built.
  void componentComplete() override;

  static Look lookOf(const QString& category);

  PeriodFilterBarState* periodBar() const { return m_periodBar; }
  bool loading() const;
  QString search() const;
  void setSearch(const QString& text);
  QString totalText() const;
  QString countText() const;
  QAbstractItemModel* cards() { return &m_cards; }
  QString emptyMessage() const;
  bool periodSet() const;
  QString periodSentence() const;
  bool canWrite() const;

  Q_INVOKABLE void clearPeriod();
  Q_INVOKABLE void printReport();
  Q_INVOKABLE void printThermal(const QString& expenseId);
  Q_INVOKABLE void printReceipt(const QString& expenseId);
  // The add sheet, or the edit sheet of an expense.
  Q_INVOKABLE void openAdd();
  Q_INVOKABLE void openEdit(const QString& expenseId);
  // The delete confirmation; confirmed, the expense is deleted and its amount returned to the vault.
  Q_INVOKABLE void askDelete(const QString& expenseId);

 signals:
  void changed();

 private:
  QString money(double value) const;
  void showCards();
  std::optional<ExpenseModel> expenseOf(const QString& expenseId) const;
  void openSheet(std::optional<ExpenseModel> expense);
  QCoro::Task<> confirmDelete(ExpenseModel expense);

  QPointer<FinanceController> m_finance;
  QPointer<CategoryController> m_categories;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<AuthService> m_auth;
  QPointer<Navigator> m_navigator;
  RowListModel m_cards{{"expenseId", "title", "category", "colour", "icon", "creator", "amount", "date"}};
  PeriodFilterBarState* m_periodBar = nullptr;
};
