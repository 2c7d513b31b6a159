#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include "app_export.h"
#include "data/models/stock/warehouse_model.h"
#include "presentation/frame/view_state.h"

class AuthService;
class LocalDbService;
class WarehouseService;

// The store setup screen's rules for a new owner: the entries filled from what the account already knows, the
// owner's name, the shop's name and its WhatsApp number checked in that order, the store's first warehouse made,
// and the three written to the owner's profile, whose change lets the root view move on to the main view.
//
// The warehouse comes first: the store gets one only after a read that answered and found none, so a retry after a
// failed read or a lost answer never makes a second one, and the screen stays for the retry until it exists.
class APP_EXPORT SetupStoreViewState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString fullName MEMBER m_fullName NOTIFY fullNameChanged)
  Q_PROPERTY(QString shopName MEMBER m_shopName NOTIFY shopNameChanged)
  Q_PROPERTY(QString phone MEMBER m_phone NOTIFY phoneChanged)

 public:
  // The name the backend gives an account made from a WhatsApp number, which is no one's real name.
  static inline const QString kPlaceholderName = QStringLiteral("مستخدم واتساب");

  explicit SetupStoreViewState(QObject* parent = nullptr);
  // `warehouses` may be null: no warehouse is made then; `localDb` may be null: no unsent operation is counted then.
  SetupStoreViewState(AuthService* auth, WarehouseService* warehouses, LocalDbService* localDb, Navigator* navigator,
                      QObject* parent = nullptr);

  // The store's first warehouse, as the screen makes it: the backend gives it its id.
  static WarehouseModel firstWarehouse();

  Q_INVOKABLE void submit();
  // Asks whether to sign out (warning of unsent operations as the logout confirmation does), and signs out on yes.
  Q_INVOKABLE void signOut();
  QCoro::Task<void> handleSubmit();
  QCoro::Task<void> handleSignOut();

 signals:
  void fullNameChanged();
  void shopNameChanged();
  void phoneChanged();

 private:
  void prefill();
  // Makes sure the store has a warehouse; the message to show when that could not be made sure of.
  QCoro::Task<std::optional<QString>> provisionWarehouse();
  void showError(const QString& message);

  QPointer<AuthService> m_auth;
  QPointer<WarehouseService> m_warehouses;
  QPointer<LocalDbService> m_localDb;
  QString m_fullName;
  QString m_shopName;
  QString m_phone;
};
