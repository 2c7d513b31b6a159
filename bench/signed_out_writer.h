#pragma once

#include <QList>

#include "services/repository/writer_identity.h"

// The repository's writer on a device where nobody is signed in and nothing names a prefix: records are stamped as
// the program stamps them then.
inline WriterIdentity signedOutWriter() {
  return WriterIdentity{
      .creator =
          [] {
            return WriterIdentity::Creator{std::nullopt, QStringLiteral("المدير")};
          },
      .userPrefix = [] { return std::optional<QString>(); },
      .devicePrefix = [] { return std::optional<QString>(); },
  };
}

// Without a backend, the warehouses an empty cache asks for are none.
inline WarehouseFetcher noBackendWarehouses() {
  return []() -> QCoro::Task<QList<WarehouseModel>> { co_return QList<WarehouseModel>(); };
}
