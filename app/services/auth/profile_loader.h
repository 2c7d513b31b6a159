#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <chrono>

#include "app_export.h"
#include "services/backend/backend_session.h"

class BackendClient;
class TableQuery;

// Reads the signed-in account's `profiles` row as the account service holds it: created when missing (inserted
// ignoring a row that appeared meanwhile, then read back, so nothing is overwritten), completed from the user's own
// data (name, phone), and for a staff member laid over with the owner's store identity. It also stamps the row's
// last activity. Only the read and the creation can fail; the other steps are best effort and only logged.
class APP_EXPORT ProfileLoader {
 public:
  static constexpr std::chrono::milliseconds kFetchTimeout{12000};
  // The row's last activity is stamped at most this often per account: every change of the row, the stamp's own
  // included, reloads the profile on the store's devices (the profile watch of SessionSteps).
  static constexpr std::chrono::hours kActivityStampInterval{1};
  // What a staff member's profile takes from the owner's row.
  static constexpr char kOwnerStoreColumns[] =
      "shop_name, phone, address, logo_url, tax_number, cr_number, "
      "tax_enabled, cr_enabled";

  explicit ProfileLoader(BackendClient& backend);

  // The profile map; throws BackendError when the row can be neither read nor created.
  QCoro::Task<QJsonObject> load(BackendUser user);

 private:
  TableQuery profiles();
  QCoro::Task<QJsonObject> createRow(BackendUser user);
  // The profile with the user's normalised phone (stored too when it changed).
  QCoro::Task<QJsonObject> completePhone(QJsonObject profile, BackendUser user);
  // A staff member's profile with the owner's store identity over the member's own.
  QCoro::Task<QJsonObject> layOwnerStore(QJsonObject profile);
  QCoro::Task<void> stampActivity(QString userId);

  BackendClient& m_backend;
  QHash<QString, QDateTime> m_lastActivityStamps;  // by account id
};
