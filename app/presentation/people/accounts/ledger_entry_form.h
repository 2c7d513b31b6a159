#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "presentation/people/accounts/customer_account_state.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class Navigator;
class PersonAccountController;

// The entry dialogs of a person's account: a customer's payment, discount and debt increase, a supplier's payment
// and earned discount. The typed amount read by the money module, the checks in the dialog's order with the entry's
// messages, the date where the entry asks one (the moment the form opened, or a picked day at midnight), and the
// write through the account controller as the dialog's submission: the dialog closes itself on `done`, and a
// refusal or a failure keeps what was typed.
class APP_EXPORT LedgerEntryForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  // A customer's account: its writes run one at a time through it.
  Q_PROPERTY(CustomerAccountState* account READ account WRITE setAccount NOTIFY accountChanged)
  // "payment", "discount" or (a customer's) "debt".
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY accountChanged)
  Q_PROPERTY(bool asksDate READ asksDate NOTIFY accountChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)

 public:
  // Whose ledger: the refusals' texts and the days offered differ.
  enum class Holder { Customer, Supplier };

  // A customer's entry, once `account` is given.
  explicit LedgerEntryForm(QObject* parent = nullptr);
  // A supplier's entry, written by its controller.
  LedgerEntryForm(Holder holder, QString kind, PersonAccountController* controller, Navigator* navigator,
                  QObject* parent = nullptr);

  CustomerAccountState* account() const { return m_account; }
  void setAccount(CustomerAccountState* account);
  QString kind() const { return m_kind; }
  void setKind(const QString& kind);
  bool asksDate() const;
  QString dateText() const;
  DateTime date() const;

  // A day within the holder's range (a customer's from 1 January 2020 to a year from now, a supplier's from 2000 to
  // today), starting at the one shown.
  Q_INVOKABLE void pickDate();
  Q_INVOKABLE void confirm(const QString& amount, const QString& notes);
  // The checks alone: none when the entry may be written, else the refusal's title and message.
  std::optional<std::pair<QString, QString>> refusal(const QString& amount, const QString& notes) const;
  // True when written (`done` then tells the dialog).
  QCoro::Task<bool> submit(QString amount, QString notes);
  void pick(QDate day);

 signals:
  void accountChanged();
  void dateChanged();

 private:
  QCoro::Task<> askDate();
  PersonAccountController* controller() const;

  Holder m_holder = Holder::Customer;
  QPointer<CustomerAccountState> m_account;
  QPointer<PersonAccountController> m_controller;
  QPointer<Navigator> m_navigator;
  QString m_kind = QStringLiteral("payment");
  DateTime m_openedAt;
  std::optional<QDate> m_picked;
};
