#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "services/backend/backend_session.h"

// What the signed-in account may do and how it is named, read from its `profiles` row and the backend's user record
// alone: roles (administrator, owner, staff), permissions, the store it works in, its invoice prefix and the name
// stamped on its records. A value, so the rules hold the same wherever they are asked and a test needs no backend.
class APP_EXPORT AccountAccess {
 public:
  // Accounts registered with a phone number sign in with that number's international digits at this domain.
  static constexpr char kPhoneAccountEmailDomain[] = "@wa.zelmora.app";
  // The permission keys of a staff member, in the order the staff screen shows them.
  static const QStringList& permissionKeys();

  AccountAccess(QJsonObject profile, std::optional<BackendUser> user, bool signedIn);

  // The profile holds a row the server gave (now, or signed in the cache). Until then no role is granted, so a
  // device that never got its profile (offline, its cached copy refused) opens nothing of the store.
  bool profileKnown() const;
  // The store a profile works in: its owner's id for a staff member, else the account's own; whether or not the
  // account counts as signed in.
  QString storeOf(const QJsonObject& profile) const;
  // The store key of all store data: the profile's "owner_id" when it is not blank (a staff member works in the
  // owner's store), else the signed-in user's id; empty when nobody is signed in.
  QString storeId() const;
  // The platform operator, by the profile's role or the server's user record.
  bool isAdmin() const;
  // Owner and staff need the account's profile row; until it is known the account is neither.
  bool isOwner() const;
  bool isEmployee() const;
  // Owners and administrators hold every permission; a staff member those whose value is the boolean true.
  bool hasPermission(const QString& key) const;
  QStringList grantedPermissions() const;
  // The invoice prefix of this user's sales: the profile's "invoice_prefix", else (only when the profile has no such
  // value) the one in its "permissions"; trimmed and upper-cased; none when blank.
  std::optional<QString> invoicePrefix() const;
  // The id of the user signed in on this device (a staff member's own id for a staff account); none when signed out.
  std::optional<QString> userId() const;
  // The name stamped on the records this user creates; never empty.
  QString creatorName() const;
  QString displayAccountIdentifier() const;
  bool isRegisteredWithWhatsApp() const;
  // Signed in through Google (the application metadata's "provider" or one of its "providers"): such an account
  // has no password to confirm.
  bool isGoogleAccount() const;

 private:
  QString role() const;
  QString ownerId() const;

  QJsonObject m_profile;
  std::optional<BackendUser> m_user;
  bool m_signedIn = false;
};
