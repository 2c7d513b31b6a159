#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "presentation/people/customer_account_state.h"

class Navigator;

// The payment, discount and debt-increase dialogs of a customer account: the typed amount read by the money module,
// the checks in the dialog's order with its messages, the date (the moment the dialog opened, or a picked day at
// midnight), and one write at a time. The dialog closes only when the write succeeded (the controller closes it).
class APP_EXPORT LedgerEntryForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(CustomerAccountState* account READ account WRITE setAccount NOTIFY accountChanged)
  // "payment", "discount" or "debt".
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY accountChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)

 public:
  explicit LedgerEntryForm(QObject* parent = nullptr);

  CustomerAccountState* account() const { return m_account; }
  void setAccount(CustomerAccountState* account);
  QString kind() const { return m_kind; }
  void setKind(const QString& kind);
  QString dateText() const;
  DateTime date() const;

  // A day from 1 January 2020 to a year from now, starting at the one shown.
  Q_INVOKABLE void pickDate();
  Q_INVOKABLE void confirm(const QString& amount, const QString& notes);
  // The checks alone, for the confirm: none when the entry may be written, else the refusal's title and message.
  std::optional<std::pair<QString, QString>> refusal(const QString& amount, const QString& notes) const;
  void pick(QDate day);

 signals:
  void accountChanged();
  void dateChanged();

 private:
  QCoro::Task<> askDate();

  QPointer<CustomerAccountState> m_account;
  QPointer<Navigator> m_navigator;
  QString m_kind = QStringLiteral("payment");
  DateTime m_openedAt;
  std::optional<QDate> m_picked;
};
