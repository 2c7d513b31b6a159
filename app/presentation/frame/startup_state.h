#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "app_export.h"

class QJSEngine;
class QQmlEngine;

// The process-wide values that tell the root view what to show while the services start or a sign-out runs:
// `servicesReady` (false: the splash, or the logout screen while `isLoggingOut`), `stepsDone` (the start-up steps have
// run and the splash waits out its least time; cleared with `servicesReady`), `isLoadingStore` (a store signed in
// from the login screen whose first pull runs: the splash, so the lists never show empty meanwhile) and the status
// line. Written only by start-up (its steps, and the session's steps), the restart sequence and the administrator's
// sign-out.
class APP_EXPORT StartupState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool servicesReady READ servicesReady NOTIFY servicesReadyChanged)
  Q_PROPERTY(bool stepsDone READ stepsDone NOTIFY stepsDoneChanged)
  Q_PROPERTY(bool isLoggingOut READ isLoggingOut NOTIFY isLoggingOutChanged)
  Q_PROPERTY(bool isLoadingStore READ isLoadingStore NOTIFY isLoadingStoreChanged)
  Q_PROPERTY(QString loadingStatus READ loadingStatus NOTIFY loadingStatusChanged)

 public:
  static inline const QString kPreparing = QStringLiteral("جاري التحضير...");

  static StartupState& instance();
  static StartupState* create(QQmlEngine*, QJSEngine*);

  bool servicesReady() const { return m_servicesReady; }
  bool stepsDone() const { return m_stepsDone; }
  bool isLoggingOut() const { return m_isLoggingOut; }
  bool isLoadingStore() const { return m_isLoadingStore; }
  const QString& loadingStatus() const { return m_loadingStatus; }

  void setServicesReady(bool ready);
  void setStepsDone(bool done);
  void setLoggingOut(bool loggingOut);
  void setLoadingStore(bool loading);
  void setLoadingStatus(const QString& status);

 signals:
  void servicesReadyChanged();
  void stepsDoneChanged();
  void isLoggingOutChanged();
  void isLoadingStoreChanged();
  void loadingStatusChanged();

 private:
  StartupState() = default;

  bool m_servicesReady = false;
  bool m_stepsDone = false;
  bool m_isLoggingOut = false;
  bool m_isLoadingStore = false;
  QString m_loadingStatus = kPreparing;
};
