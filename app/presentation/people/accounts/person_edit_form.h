#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class Navigator;
class PersonAccountController;

// The edit sheet of a customer's or a supplier's account: its texts and colour by kind, the person's name, phone and
// address as stored when it opened, and the save through the account's controller as the sheet's submission (the
// sheet closes itself once the store took the edit). A supplier's sheet refuses an empty name or phone before the
// write (blanks count as text); the controller refuses a name blank after trimming for both.
class APP_EXPORT PersonEditForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the account that opens the sheet")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString namePlaceholder READ namePlaceholder CONSTANT)
  Q_PROPERTY(QString colour READ colour CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString phone READ phone CONSTANT)
  Q_PROPERTY(QString address READ address CONSTANT)

 public:
  // What differs by the kind of person.
  struct Kind {
    QString title;
    QString namePlaceholder;
    QString colour;
    // Set: an empty name or phone is refused with it before the write.
    QString emptyRefusal;
  };
  static Kind customer();
  static Kind supplier();

  PersonEditForm(Kind kind, PersonAccountController* account, Navigator* navigator, QObject* parent = nullptr);

  QString title() const { return m_kind.title; }
  QString namePlaceholder() const { return m_kind.namePlaceholder; }
  QString colour() const { return m_kind.colour; }
  QString name() const { return m_name; }
  QString phone() const { return m_phone; }
  QString address() const { return m_address; }

  Q_INVOKABLE void save(const QString& name, const QString& phone, const QString& address);
  // True when the store took the edit (after `done`).
  QCoro::Task<bool> submit(QString name, QString phone, QString address);

 private:
  Kind m_kind;
  QPointer<PersonAccountController> m_account;
  QPointer<Navigator> m_navigator;
  QString m_name;
  QString m_phone;
  QString m_address;
};
