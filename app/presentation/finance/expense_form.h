#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/expense_model.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class FinanceController;
class Navigator;

// The add and edit sheet of an expense: what its fields start with, the date (a picked day keeps the time of day),
// the checks in the sheet's order with their messages, and the write under the one rule of writing dialogs
// (DialogSubmission): one at a time, awaited, and the sheet closes (`done`) only once the expense is written.
class APP_EXPORT ExpenseForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("An expense sheet's form is made by the expenses screen.")
  Q_PROPERTY(bool editing READ editing CONSTANT)
  Q_PROPERTY(QString amountText READ amountText CONSTANT)
  Q_PROPERTY(QString titleText READ titleText CONSTANT)
  Q_PROPERTY(QString categoryText READ categoryText CONSTANT)
  Q_PROPERTY(QStringList categories READ categories CONSTANT)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)

 public:
  // `expense` is the one edited; none adds one. `categories` are the expense names offered.
  ExpenseForm(FinanceController* finance, Navigator* navigator, std::optional<ExpenseModel> expense,
              QStringList categories, QObject* parent = nullptr);

  bool editing() const { return m_expense.has_value(); }
  QString amountText() const;
  QString titleText() const { return m_expense ? m_expense->title : QString(); }
  QString categoryText() const { return m_expense ? m_expense->category : QString(); }
  QStringList categories() const { return m_categories; }
  QString dateText() const;
  const DateTime& date() const { return m_date; }

  // A day from 1 January 2000 to 1 January 2100, starting at the one chosen.
  Q_INVOKABLE void pickDate();
  void pick(QDate day);
  Q_INVOKABLE void save(const QString& amount, const QString& category, const QString& title);
  // The checks, then the write awaited; true once written.
  QCoro::Task<bool> submit(QString amount, QString category, QString title);

 signals:
  void dateChanged();

 private:
  QCoro::Task<> askDate();

  QPointer<FinanceController> m_finance;
  QPointer<Navigator> m_navigator;
  std::optional<ExpenseModel> m_expense;
  QStringList m_categories;
  DateTime m_date;
};
