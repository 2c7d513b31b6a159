#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <functional>

#include "app_export.h"

// The one rule of a dialog or sheet whose confirmation writes: the write is awaited while `busy` shows on its
// button, a second tap meanwhile writes nothing, and `done` (on which the dialog closes itself) comes only when the
// write succeeded; a refusal or a failure, shown by whoever wrote, leaves the dialog open and ready again.
class APP_EXPORT DialogSubmission : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  // What writes once confirmed: true when written. Called only when no other write of the dialog runs.
  using Write = std::function<QCoro::Task<bool>()>;
  // What a write answers when whoever would write is gone: nothing written.
  static QCoro::Task<bool> notWritten();

  bool busy() const { return m_busy; }

 signals:
  void busyChanged();
  void done();

 protected:
  explicit DialogSubmission(QObject* parent = nullptr);
  // True when written (after `done`); false without calling `write` while another write runs.
  QCoro::Task<bool> submitWrite(Write write);

 private:
  bool m_busy = false;
};
