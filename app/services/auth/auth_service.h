#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"

// The signed-in user of the backend's authentication, as far as the application reads it.
struct APP_EXPORT AuthUser {
  QString id;
  QString email;
  QJsonObject userMetadata;
};

// The account that is signed in on this device: its backend user and its `profiles` row. The sign-in and session
// handling set both; everything else reads them.
class APP_EXPORT AuthService : public QObject {
  Q_OBJECT
  Q_PROPERTY(QJsonObject profile READ profile NOTIFY profileChanged)

 public:
  explicit AuthService(QObject* parent = nullptr);

  const std::optional<AuthUser>& currentUser() const { return m_currentUser; }
  const QJsonObject& profile() const { return m_profile; }
  void setCurrentUser(std::optional<AuthUser> user);
  void setProfile(QJsonObject profile);

  // The id of the user signed in on this device (a staff member's own id for a staff account); none when signed out.
  std::optional<QString> currentUserId() const;
  // The store key of all store data: the profile's "owner_id" when it is not blank (a staff member works in the
  // owner's store), else the signed-in user's id; empty when nobody is signed in.
  QString activeUserId() const;
  // The name stamped on the records this user creates; never empty.
  QString currentUserName() const;
  // The invoice prefix of this user's sales: the profile's "invoice_prefix", else (only when the profile has no such
  // value) the one in its "permissions"; trimmed and upper-cased; none when blank.
  std::optional<QString> currentInvoicePrefix() const;
  // Names this user as the creator of a new record that names none.
  void stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) const;

 signals:
  void currentUserChanged();
  void profileChanged();

 private:
  std::optional<AuthUser> m_currentUser;
  QJsonObject m_profile;
};
