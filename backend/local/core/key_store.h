#pragma once

#include <QByteArray>
#include <QString>

// The token secret and the project keys of one data folder, made on first use and kept in a file only its
// owner can read; nothing is built in.
struct ProjectKeys {
  QByteArray jwtSecret;
  QByteArray anonKey;
  QByteArray serviceRoleKey;

  static ProjectKeys loadOrCreate(const QString& path);
};
