#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"

// What the account screens' states share: the busy flag their main buttons follow while a backend call runs, and
// the messages they show at the top of the window through the navigator.
class APP_EXPORT ViewState : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

 public:
  bool isLoading() const { return m_isLoading; }

 signals:
  void isLoadingChanged();
  // Each message as it goes to the navigator.
  void messageShown(const QString& title, const QString& message);

 protected:
  ViewState(Navigator* navigator, QObject* parent);

  // The guard a coroutine of the state asks after each await before it touches a member.
  AliveGuard alive() const { return AliveGuard(this); }

  void setLoading(bool loading);
  void show(const SnackbarRequest& request);
  // Red, at the top: a tinted message or, when `solid`, white on red.
  void showError(const QString& title, const QString& message, bool solid = false);

  QPointer<Navigator> m_navigator;

 private:
  bool m_isLoading = false;
};
