#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

// Where the backend is: the project address and public key from the `.env` file, and the two reachability probes.
// A missing or unreadable file or a missing key never stops the program: `error` then holds the Arabic message
// that every backend call fails with, while the local store works as before.
struct APP_EXPORT SupabaseConfig {
  QString url;      // SUPABASE_URL
  QString anonKey;  // SUPABASE_ANON_KEY
  // The host name whose lookup tells whether the backend can be reached (ZELMORA_REACHABILITY_HOST; by default
  // the host of the project address) and the resolver address looked up when that fails
  // (ZELMORA_REACHABILITY_RESOLVER; by default 1.1.1.1).
  QString reachabilityHost;
  QString reachabilityResolver;
  QString error;
  QString sourcePath;  // the file read, empty when none was found

  bool isValid() const { return error.isEmpty(); }

  // The places `.env` is looked for, in order: beside the program, the user's configuration folder, the working
  // folder.
  static QStringList searchPaths();
  // The first file of `paths` that exists.
  static SupabaseConfig load(const QStringList& paths = searchPaths());
  static SupabaseConfig fromVariables(const QHash<QString, QString>& variables);
};
