#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "app_export.h"

class AuthClient;
class Navigator;

// The address the backend's confirmation and password-reset mails lead to ("zelmora://login-callback?code=..."), as
// the desktop hands it over: on the command line of the program's start, or through a later start that passed its
// arguments on to the running program. The link's one-time code is exchanged for the session it stands for; a
// recovery link's session puts the account service into password recovery, and the root view shows the reset
// screen. A link waits for the start-up steps, after which the account service follows the session.
class APP_EXPORT LoginCallback : public QObject {
  Q_OBJECT

 public:
  LoginCallback(AuthClient* auth, Navigator* navigator, QObject* parent = nullptr);

  // The first of the arguments that is a login-callback address.
  static std::optional<QUrl> findLink(const QStringList& arguments);

  // Opens the first link among the arguments: now, or once start-up is done. Anything else is ignored.
  void openFrom(const QStringList& arguments);
  // None when the link's code was exchanged; else the Arabic message, which is shown.
  QCoro::Task<std::optional<QString>> open(QUrl link);

 private:
  void openWaiting();

  QPointer<AuthClient> m_auth;
  QPointer<Navigator> m_navigator;
  std::optional<QUrl> m_waiting;
};
