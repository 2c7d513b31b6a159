#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"
#include "core/async_mutex.h"
#include "platform/credential_store.h"

class KeyValueStore;

// The last profile the server gave each account, kept in the preferences under "cached_profile_" + the account id,
// so that a start without network has the account's role, rights and store at once.
//
// An entry is {"payload": {"account": the account id, "profile": the profile} as JSON text, "hash": the lower-case
// hexadecimal HMAC-SHA256 of the payload} under a random key made once per installation and kept in the credential
// store, never in the preferences or the program. An entry edited by hand (a role raised to owner, say) fails the
// check, and so does another account's entry copied under this account's key; either is removed, so the cache never
// grants more than the server last said of this account. Without a credential store nothing is cached: a start
// without network then has no profile, which grants nothing.
//
// Entries written before payloads named their account (the payload was the profile alone) are bound once, at the
// first read after the upgrade, to the account of their own key; the preferences key "profile_cache_bound" records
// that, and an unbound entry found after it grants nothing.
class APP_EXPORT ProfileCache {
 public:
  static constexpr char kKeyPrefix[] = "cached_profile_";
  // The credential store entry of the signing key.
  static constexpr char kSigningKeyName[] = "profile_cache_key";
  static constexpr char kBoundKey[] = "profile_cache_bound";

  ProfileCache(KeyValueStore* preferences, std::shared_ptr<CredentialStore> credentials);

  // The account's entry when its signature holds; none when there is none, and when it fails the check (the entry is
  // then removed).
  QCoro::Task<std::optional<QJsonObject>> read(QString userId);
  QCoro::Task<void> write(QString userId, QJsonObject profile);
  // Removes every account's entry; the signing key stays.
  void removeAll();

 private:
  // The signing key; made and stored first when `create` is set and there is none yet. None without one.
  QCoro::Task<std::optional<QByteArray>> signingKey(bool create);
  static QString signatureOf(const QString& payload, const QByteArray& key);
  // The entry as stored: the payload naming `userId` and its signature.
  static QString entryText(const QString& userId, const QJsonObject& profile, const QByteArray& key);
  // The one-time binding of the entries written before the upgrade (see above).
  QCoro::Task<void> bindUnboundEntries();

  KeyValueStore* m_preferences;
  std::shared_ptr<CredentialStore> m_credentials;
  AsyncMutex m_keyLock;
  std::optional<QByteArray> m_key;
  bool m_credentialsAnswer = true;
};
