#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>

#include "app_export.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class FinanceController;
class Navigator;

// The vault's add-income sheet: the checks in the sheet's order with their messages, and the write under the one
// rule of writing dialogs (DialogSubmission): one at a time, awaited, and the sheet closes (`done`) only once the
// income is written; a refusal or a failed write (the controller shows why) keeps it open.
class APP_EXPORT IncomeForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("An income sheet's form is made by the vault screen.")

 public:
  IncomeForm(FinanceController* finance, Navigator* navigator, QObject* parent = nullptr);

  Q_INVOKABLE void save(const QString& amount, const QString& reason, const QString& notes);
  // The checks, then the write awaited; true once written.
  QCoro::Task<bool> submit(QString amount, QString reason, QString notes);

 private:
  void warn(const QString& message);

  QPointer<FinanceController> m_finance;
  QPointer<Navigator> m_navigator;
};
