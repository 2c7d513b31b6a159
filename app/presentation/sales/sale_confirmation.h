#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/models/invoices/sale_model.h"

class SalesController;

// One of the sale's three questions (full return, edit, cancel and archive): its header band, text and note, and
// the confirming button, which runs the work and reports success, so the dialog stays open, busy, until the work
// is done and closes only when it succeeded (a refusal or failure shows the controller's message over it).
class APP_EXPORT SaleConfirmation : public QObject {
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
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  // True when the work was done.
  using Action = std::function<QCoro::Task<bool>()>;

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

  SaleConfirmation(Texts texts, Action action, QObject* parent = nullptr);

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
  bool busy() const { return m_busy; }

  // Runs the work once at a time; succeeded() follows when it was done.
  Q_INVOKABLE void confirm();

 signals:
  void busyChanged();
  void succeeded();

 private:
  QCoro::Task<> run();
  void setBusy(bool busy);

  Texts m_texts;
  Action m_action;
  bool m_busy = false;
};
