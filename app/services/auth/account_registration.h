#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app_export.h"
#include "services/auth/profile_loader.h"

class AccountSession;
class BackendClient;

// What happens before anyone is signed in: creating an account, finding the account of a phone number, and the
// password-reset mail. Each gives none on success or the message to show; none throws.
class APP_EXPORT AccountRegistration : public QObject {
  Q_OBJECT

 public:
  // Where the confirmation and password-reset links lead: the program's own address scheme.
  static constexpr char kAuthRedirectUrl[] = "zelmora://login-callback";

  // `session` takes the client's session events that signing up causes as its own.
  AccountRegistration(BackendClient& backend, AccountSession& session, QObject* parent = nullptr);

  struct Registration {
    std::optional<QString> failure;  // the message to show; none when the account was made
    bool confirmedAtOnce = false;    // the server needs no mailed confirmation: the account may sign in now
  };

  // Creates the account; it does not sign it in. `phone` is stored normalised with the account.
  QCoro::Task<Registration> registerAccount(QString email, QString password, QString phone);
  // An e-mail address as typed, or the account's e-mail for a phone number (Arabic-Indic digits allowed): the one
  // account holding that number, else the number's own sign-in address. None for a number of fewer than 9 digits,
  // without asking the backend.
  QCoro::Task<std::optional<QString>> resolveEmailFromPhoneOrEmail(QString text);
  QCoro::Task<std::optional<QString>> sendPasswordResetEmail(QString email);

 private:
  BackendClient& m_backend;
  QPointer<AccountSession> m_session;
  ProfileLoader m_loader;
};
