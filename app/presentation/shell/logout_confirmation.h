#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "app_export.h"

class LocalDbService;
class Navigator;
class ZelmoraApp;

// The step between the settings' logout entry and the logout, which empties the record cache and the sync queue. It
// counts the queue's unsent operations (failed ones included), whoever is signed in: with any it warns that they will
// be lost, else it asks for an ordinary confirmation. Confirming runs the root view's restart.
class APP_EXPORT LogoutConfirmation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static inline const QString kDialog = QStringLiteral("LogoutDialog");

  // As QML makes it: the registered local store, navigator and root view.
  explicit LogoutConfirmation(QObject* parent = nullptr);

  // From a screen. `caller` is the screen that asks; nothing opens when it has gone by the time the queue is counted.
  Q_INVOKABLE void show(QQuickItem* caller);

  // `localDb` may be null: nothing is counted then. A count that fails counts as none. When the dialog cannot be
  // shown, nothing happens: a logout that was not confirmed never runs.
  static QCoro::Task<void> run(QPointer<LocalDbService> localDb, QPointer<Navigator> navigator,
                               QPointer<ZelmoraApp> app, QPointer<QQuickItem> caller);

 private:
  QPointer<LocalDbService> m_localDb;
  QPointer<Navigator> m_navigator;
  QPointer<ZelmoraApp> m_app;
};
