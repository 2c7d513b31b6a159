#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>

#include "app_export.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class SalesController;

// One of the sale's three questions (full return, edit, cancel and archive): its header band, text and note, and
// the confirming button, which runs the work as the dialog's submission: busy until the work is done, `done` only
// when it succeeded (a refusal or failure shows the controller's message over the dialog, which stays).
class APP_EXPORT SaleConfirmation : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the sale details")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString note READ note CONSTANT)
  Q_PROPERTY(bool noteIsWarning READ noteIsWarning CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
  Q_PROPERTY(QString colour READ colour CONSTANT)
  Q_PROPERTY(QString icon READ icon CONSTANT)

 public:
  struct Texts {
    QString title;
    QString subtitle;
    QString message;
    QString note;
    bool noteIsWarning = false;
    QString confirmText;
    QString colour;
    QString icon;
  };

  SaleConfirmation(Texts texts, Write action, QObject* parent = nullptr);

  // The three questions over a sale of the point of sale's controller.
  static SaleConfirmation* fullReturn(const SaleModel& sale, SalesController* sales);
  static SaleConfirmation* edit(const SaleModel& sale, SalesController* sales);
  static SaleConfirmation* cancel(const SaleModel& sale, SalesController* sales);

  QString title() const { return m_texts.title; }
  QString subtitle() const { return m_texts.subtitle; }
  QString message() const { return m_texts.message; }
  QString note() const { return m_texts.note; }
  bool noteIsWarning() const { return m_texts.noteIsWarning; }
  QString confirmText() const { return m_texts.confirmText; }
  QString colour() const { return m_texts.colour; }
  QString icon() const { return m_texts.icon; }

  Q_INVOKABLE void confirm();

 private:
  Texts m_texts;
  Write m_action;
};
