#pragma once

#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "services/localdb/local_db_service.h"

// A LocalDbService over a fresh file in a temporary folder, which goes with it.
struct TemporaryStore {
  TemporaryStore();

  QString path() const;
  // A new service over the same file, as after a restart of the program.
  void reopen();

  QTemporaryDir folder;
  std::unique_ptr<LocalDbService> service;
};

// A document with this id and these fields.
QJsonObject record(const QString& id, QJsonObject fields = {});

// Reads through a connection of its own, so what it sees is what the file holds: the first column of the first row,
// or -1 when there is none.
qint64 countInFile(const QString& path, const QString& sql);
