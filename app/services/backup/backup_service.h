#pragma once

#include <QCoroTask>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "services/backup/restore_progress.h"

class AuthService;
class FileChooser;
class FileSharing;
class LocalDbService;
class LocalRepository;
class ScreenPresenter;
struct RestorePlan;
class SettingsService;
class SyncService;

// What the backup reaches of the platform.
struct APP_EXPORT BackupPlatform {
  FileChooser* files = nullptr;          // the file-open dialog of the restore
  FileSharing* sharing = nullptr;        // where the exports go
  ScreenPresenter* presenter = nullptr;  // shows the restore's progress dialog; none shows nothing
  QString temporaryFolder = QDir::tempPath();
};

// The store's JSON backup (a copy of every cached table, deleted records included), its restore, and the
// spreadsheet archive for an accountant. It keeps no data between calls. Each operation returns none on success and
// otherwise the message the backup screen shows (kCancelled, which the screen does not show, included).
//
// The exports write their file into the temporary folder, hand it to the sharing and remove it afterwards, whether
// or not the sharing took it: a file with the store's customers and sales does not linger there. What a failure or a
// crash left there goes when the user signs out.
//
// A restore replaces each table the backup holds, in one transaction per table, and queues every restored record
// as an "upsert"; when the service has the sync engine, the screens showing those tables reload and a whole sync
// cycle follows at once. Documents that the table's readers could not read are left out and counted. A backup of
// another store is restored under new ids (IdRenaming).
class APP_EXPORT BackupService : public QObject {
  Q_OBJECT
  Q_PROPERTY(RestoreProgress* restoreProgress READ restoreProgress CONSTANT)

 public:
  // A backup file above this size is refused before it is read: decoding it takes about twice its size in memory.
  // A shop of years writes about 300 MiB; the bound leaves it room to grow and stops a file made to exhaust memory.
  static constexpr qint64 kMaxBackupBytes = 1024LL * 1024 * 1024;
  // How long the finished restore's dialog stays on screen.
  static constexpr std::chrono::milliseconds kFinishedPause{600};
  static inline const QString kCancelled = QStringLiteral("تم إلغاء العملية");

  // `sync` may be null: restored records then wait for the next sync cycle. `settings` may be null: dates in the
  // archive then show 24 hours.
  BackupService(LocalDbService& localDb, LocalRepository& repository, AuthService& auth, SyncService* sync,
                const SettingsService* settings, BackupPlatform platform, QObject* parent = nullptr);

  QCoro::Task<std::optional<QString>> exportFullDatabaseJson();
  // Asked before a restore replaces records that this device holds in a newer version than the backup's (the store's
  // rows as last pulled from the backend or written here since): the number of such records; true goes on, false
  // ends the restore with kCancelled before anything is written. Without a question the restore goes on.
  using NewerRecordsQuestion = std::function<QCoro::Task<bool>(int newer)>;

  // Asks for the file, then restores it (performRestoreOperation).
  QCoro::Task<std::optional<QString>> restoreFromBackup(NewerRecordsQuestion askNewer = {});
  QCoro::Task<std::optional<QString>> performRestoreOperation(QString file, NewerRecordsQuestion askNewer = {});
  QCoro::Task<std::optional<QString>> exportFullStoreDataToExcel();

  RestoreProgress* restoreProgress() { return &m_progress; }

 private:
  QString temporaryPath(const QString& fileName) const;
  // Hands the file to the sharing and removes it; false when the user chose no place for it.
  QCoro::Task<bool> shareAndRemove(QString path, QString text);
  // Removes every export file left in the temporary folder (after a failure or a crash), at sign-out.
  void removeTemporaryFiles() const;
  void openProgressDialog();
  // How many of the plan's records would replace a newer copy of themselves in the local store.
  QCoro::Task<int> newerRecordsIn(std::shared_ptr<const RestorePlan> plan);
  void closeProgressDialog();

  LocalDbService& m_localDb;
  LocalRepository& m_repository;
  AuthService& m_auth;
  QPointer<SyncService> m_sync;
  const SettingsService* m_settings;
  BackupPlatform m_platform;
  RestoreProgress m_progress{this};
};
