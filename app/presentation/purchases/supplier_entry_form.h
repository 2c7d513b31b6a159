#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "core/utils/date_time.h"

class Navigator;
class SupplierDetailsController;

// The payment and the earned-discount dialogs of a supplier account: the amount as the money module reads it
// (blanks around it ignored; "1,000", letters or 0 refused with the dialog's message), the notes and, for a payment,
// its date. The dialog closes only once the controller has written the row; its button waits while it writes, and a
// failure keeps what was typed.
class APP_EXPORT SupplierEntryForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the supplier account")
  Q_PROPERTY(bool isPayment READ isPayment CONSTANT)
  Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
  Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
  Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  enum class Kind { Payment, Discount };
  SupplierEntryForm(Kind kind, SupplierDetailsController* account, Navigator* navigator, QObject* parent = nullptr);

  bool isPayment() const { return m_kind == Kind::Payment; }
  QString amountText() const { return m_amountText; }
  void setAmountText(const QString& text);
  QString notes() const { return m_notes; }
  void setNotes(const QString& notes);
  QString dateText() const;
  bool busy() const { return m_busy; }

  // The payment's date picker: no day after today, none before 2000.
  Q_INVOKABLE void pickDate();
  Q_INVOKABLE void confirm();
  // True when written (the dialog then closes through `done`).
  QCoro::Task<bool> submit();

 signals:
  void changed();
  void done();

 private:
  QCoro::Task<> askDate();

  Kind m_kind;
  QPointer<SupplierDetailsController> m_account;
  QPointer<Navigator> m_navigator;
  QString m_amountText;
  QString m_notes;
  DateTime m_date;
  bool m_busy = false;
};
