#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class AuthService;
class LocalDbService;
class LocalRepository;
class StoreResetService;
class SyncService;

// One opening of the data reset dialog: the chosen groups (all three at first), the typed phrase and, for an
// account with a password, the password. Confirming checks in this order: a group is chosen, the account may reset
// the store (its owner or an administrator; the backend checks the owner again), the password is the account's
// (exactly as typed). Then the backend erases the groups in one transaction; only after it succeeded this device
// drops the same groups with their unsent operations, and a full sync brings every device's view back (the screens
// reload on what it pulled). A backend failure leaves this device untouched; a local failure after the backend's
// success still ends the dialog, shows the error and the full sync pulls everything again.
class APP_EXPORT DataResetState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool transactions READ transactions WRITE setTransactions NOTIFY choiceChanged)
  Q_PROPERTY(bool products READ products WRITE setProducts NOTIFY choiceChanged)
  Q_PROPERTY(bool persons READ persons WRITE setPersons NOTIFY choiceChanged)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY choiceChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY choiceChanged)
  Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY choiceChanged)
  // The typed phrase, without the blanks around it, is the one asked for: the erase button is enabled.
  Q_PROPERTY(bool phraseMatches READ phraseMatches NOTIFY choiceChanged)
  // A Google account has no password: no field and no check.
  Q_PROPERTY(bool asksPassword READ asksPassword CONSTANT)
  // Unsent operations of this device that the reset would drop with their groups; empty when none wait.
  Q_PROPERTY(QString unsentWarning READ unsentWarning NOTIFY unsentWarningChanged)

 public:
  static inline const QString kPhrase = QStringLiteral("تصفير البيانات");

  // With the registered services.
  explicit DataResetState(QObject* parent = nullptr);
  DataResetState(AuthService* auth, StoreResetService* reset, LocalRepository* repository, LocalDbService* localDb,
                 SyncService* sync, Navigator* navigator, QObject* parent = nullptr);

  bool transactions() const { return m_transactions; }
  bool products() const { return m_products; }
  bool persons() const { return m_persons; }
  QString confirmation() const { return m_confirmation; }
  QString password() const { return m_password; }
  bool passwordHidden() const { return m_passwordHidden; }
  void setTransactions(bool value);
  void setProducts(bool value);
  void setPersons(bool value);
  void setConfirmation(const QString& value);
  void setPassword(const QString& value);
  void setPasswordHidden(bool value);
  bool phraseMatches() const;
  bool asksPassword() const { return m_asksPassword; }
  QString unsentWarning() const;

  // "تأكيد وحذف", not awaited.
  Q_INVOKABLE void confirm();
  // The whole confirmation; true when the backend's reset succeeded (the dialog then closes).
  QCoro::Task<bool> run();

 signals:
  void choiceChanged();
  void unsentWarningChanged();
  // The reset is done on the backend: the dialog closes.
  void finished();

 private:
  template <typename Field, typename Value>
  void change(Field& field, const Value& value);
  QCoro::Task<bool> accountConfirmed();

  QPointer<AuthService> m_auth;
  QPointer<StoreResetService> m_reset;
  QPointer<LocalRepository> m_repository;
  QPointer<LocalDbService> m_localDb;
  QPointer<SyncService> m_sync;
  bool m_transactions = true;
  bool m_products = true;
  bool m_persons = true;
  QString m_confirmation;
  QString m_password;
  bool m_passwordHidden = true;
  bool m_asksPassword = true;
};
