#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The local backend's settings: command-line options win over the ZELMORA_BACKEND_* environment variables.
struct ServerConfig {
  QString dataDir;
  quint16 port = 54321;
  int tokenLifetimeSeconds = 3600;
  bool confirmSignups = false;
  // Answer every stock procedure as missing (a backend that predates them), or only the batch procedure (one that
  // takes stock changes one call each).
  bool hideStockProcedures = false;
  bool hideStockBatches = false;
  // Addresses (prefixes) that mail links may redirect to besides the server itself.
  QStringList redirectUrls;

  QString siteUrl() const;
  QString pgSocketDir() const;
  QString outboxPath() const;
  QString keysPath() const;

  // Throws std::invalid_argument with a readable message when a setting is missing or malformed.
  static ServerConfig fromArguments(const QStringList& arguments);
};
