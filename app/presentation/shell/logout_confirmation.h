#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

class LocalDbService;
class Navigator;
class ZelmoraApp;

// The step between a screen's sign-out and the logout, which empties the record cache and the sync queue. It
// counts the queue's unsent operations (failed ones included), whoever is signed in: with any it warns that they will
// be lost, else it asks for an ordinary confirmation. Every screen that signs out with the local data emptied asks
// through confirm(), so no sign-out drops unsent sales without the warning. The settings' entry (show, run) runs the
// root view's restart on a yes.
class APP_EXPORT LogoutConfirmation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static inline const QString kDialog = QStringLiteral("LogoutDialog");

  // As QML makes it: the registered local store, navigator and root view.
  explicit LogoutConfirmation(QObject* parent = nullptr);

  // A dialog and its properties.
  struct Question {
    QString dialog;
    QVariantMap properties;
  };

  // From a screen. `caller` is the screen that asks; nothing opens when it has gone by the time the queue is counted.
  Q_INVOKABLE void show(QQuickItem* caller);

  // The one check before a sign-out that empties the local data: with unsent operations the warning, else `plain`
  // (the logout dialog's own question when none is given). True when the user confirmed; false on a cancel, when
  // the caller has gone or when no dialog could be shown. `localDb` may be null: nothing is counted then, and a count
  // that fails counts as none.
  static QCoro::Task<bool> confirm(QPointer<LocalDbService> localDb, QPointer<Navigator> navigator,
                                   QPointer<QQuickItem> caller, std::optional<Question> plain = std::nullopt);

  // confirm(), then the restart on a yes. When the dialog cannot be shown, nothing happens: a logout that was not
  // confirmed never runs.
  static QCoro::Task<void> run(QPointer<LocalDbService> localDb, QPointer<Navigator> navigator,
                               QPointer<ZelmoraApp> app, QPointer<QQuickItem> caller);

 private:
  QPointer<LocalDbService> m_localDb;
  QPointer<Navigator> m_navigator;
  QPointer<ZelmoraApp> m_app;
};
