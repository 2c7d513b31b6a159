#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QString>

#include "app_export.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class PersonAccountController;

// A confirmation of a person's account whose confirm writes (a sale's full return, the person's deletion): its
// texts and icon, and the write as the dialog's submission, so the dialog stays open while it runs, closes itself
// once it succeeded, and stays open with the message shown when it was refused or failed.
class APP_EXPORT AccountConfirmation : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the account that asks")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(QString icon READ icon CONSTANT)

 public:
  struct Texts {
    QString title;
    QString message;
    QString confirmText;
    QString cancelText;
    QString icon;  // a Material icon's code point
  };

  AccountConfirmation(Texts texts, Write write, QObject* parent = nullptr);
  // The deletion of the account's person, with its confirmation text, titled by kind.
  static AccountConfirmation* deletion(PersonAccountController* account, QString title, QString icon);

  QString title() const { return m_texts.title; }
  QString message() const { return m_texts.message; }
  QString confirmText() const { return m_texts.confirmText; }
  QString cancelText() const { return m_texts.cancelText; }
  QString icon() const { return m_texts.icon; }

  Q_INVOKABLE void confirm();
  // True when written (after `done`).
  QCoro::Task<bool> submit();

 private:
  Texts m_texts;
  Write m_write;
};
