/*
 * Runs the JSON export, the restore and the spreadsheet archive as coroutines, with parsing,
 * planning, encoding and file writing moved to workers. An export gathers its records, writes a
 * temporary file, shares it and deletes it. A restore reads the file into a BackupFile, turns that
 * into a RestorePlan, may ask about newer records, replaces the tables one by one and then starts
 * a sync cycle, reporting through m_progress on the way. Failures come back as text. The service
 * can be destroyed while a coroutine is suspended, so a QPointer to it is tested before members
 * are used again.
 */
#include "services/backup/backup_service.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <memory>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/screen_presenter.h"
#include "core/utils/date_time.h"
#include "core/worker_task.h"
#include "platform/file_chooser.h"
#include "platform/file_sharing.h"
#include "services/auth/auth_service.h"
#include "services/backup/backup_json.h"
#include "services/backup/backup_names.h"
#include "services/backup/restore_plan.h"
#include "services/backup/store_archive.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/record_json.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/local_repository.h"
#include "services/settings/settings_service.h"
#include "services/sync/sync_service.h"

namespace {

const QString kImportFailed = QStringLiteral("فشل استيراد الملف: ");
const QString kInvalidFile =
    QStringLiteral("الملف المحدد غير صالح. يرجى اختيار ملف نسخة احتياطية بصيغة JSON تم تصديره من Zelmora.");
const QString kDamagedData = QStringLiteral("بيانات النسخة الاحتياطية تالفة أو غير مكتملة.");
const QString kWorkbookFailed = QStringLiteral("فشل توليد ملف الإكسيل");

QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

// A backup file as read, before anything is restored.
struct BackupFile {
  // NotBackup is JSON without an object at its root or without "data"; it is also the default, so
  // readBackupFile returns an empty result for it. DamagedData is a "data" that is no object.
  // Unreadable is set only by readBackupOnWorker, for an exception it caught.
  enum class Shape { Backup, NotBackup, DamagedData, Unreadable };
  Shape shape = Shape::NotBackup;
  QJsonObject data;
  QString userId;  // the store the backup was taken in, when it says
  QString error;   // why an unreadable file could not be read
};

// The file is mapped rather than read into memory: its text is not held a second time beside its decoding.
BackupFile readBackupFile(const QString& path) {
  // Declared before text and so destroyed after it: text may only point into the mapping, which
  // ends with the file object.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("تعذر فتح الملف المحدد."));
  const qint64 size = file.size();
  // An empty file is not mapped; it is read the plain way and then fails as invalid JSON. A
  // mapping that fails falls back to readAll as well.
  uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
  const QByteArray text =
      mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size) : file.readAll();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError)
    throw AppError(QStringLiteral("الملف ليس بصيغة JSON صالحة (خطأ عند الموضع %1).").arg(error.offset));
  if (!document.isObject() || !document.object().contains(QLatin1String("data"))) return {};
  const QJsonValue data = document.object().value(QLatin1String("data"));
  if (!data.isObject()) return {BackupFile::Shape::DamagedData, {}, {}};
  return {BackupFile::Shape::Backup, data.toObject(), valueText(document.object().value(QLatin1String("user_id")))};
}

// Only this user may read the file: it holds the store's customers and sales.
void writePrivateFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // The permissions given to open count only when it creates the file; one already there keeps its
  // own, so they are set again before the first byte is written. flush brings out errors such as a
  // full disk, which write alone may leave in the buffer.
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || !file.setPermissions(ownerOnly) ||
      file.write(bytes) != bytes.size() || !file.flush())
    throw AppError(QStringLiteral("تعذر كتابة الملف %1").arg(QFileInfo(path).fileName()));
}

// One table of the restore: its local records go, the backup's take their place and each is queued for upload.
QCoro::Task<void> replaceTable(LocalDbService& localDb, const QString& table, const QList<QJsonObject>& records) {
  // table and records are captured by value, since the work may run after this function has
  // returned. Clearing comes first, or it would take the new records with it. Cache and queue
  // change in the same transaction, so that no restored record is cached without its upload being
  // queued. An empty list empties the table and queues nothing.
  return localDb.runInTransaction([table, records](LocalStore& store) {
    store.cache.clearTableCache(table);
    store.cache.cacheRecords(table, records);
    for (const QJsonObject& record : records)
      store.queue.enqueueOperation(table, SyncOperation::kUpsert, recordIdOf(record), record);
  });
}

// None when the work succeeded; else the error's text. It takes the started work alone.
// GCC 12: no records by value.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> work) {
  // Turns a failed await into a value, so that the restore's loop can test it like any other
  // result and close its dialog.
  try {
    co_await std::move(work);
  } catch (const std::exception& error) {
    co_return errorText(error);
  }
  co_return std::nullopt;
}

// The work that leaves the UI thread, as plain functions.
// GCC 12: no closure inside a coroutine.
QCoro::Task<bool> writeBackupOnWorker(QString path, BackupHeader header, QList<TableRecords> tables) {
  return runOnWorker([path = std::move(path), header = std::move(header), tables = std::move(tables)] {
    writePrivateFile(path, encodeBackup(header, tables));
    return true;
  });
}

// Never throws, so the restore awaits it outside a try block.
// GCC 12: no awaited result assigned in a try.
QCoro::Task<BackupFile> readBackupOnWorker(QString path) {
  return runOnWorker([path = std::move(path)] {
    try {
      return readBackupFile(path);
    } catch (const std::exception& error) {
      return BackupFile{BackupFile::Shape::Unreadable, {}, {}, errorText(error)};
    }
  });
}

// Behind a pointer: the restore's loop reads the plan across its awaits and copies out only what each step needs.
QCoro::Task<std::shared_ptr<const RestorePlan>> planRestoreOnWorker(QJsonObject data, QString storeId,
                                                                    QString backupStoreId) {
  return runOnWorker([data = std::move(data), storeId = std::move(storeId), backupStoreId = std::move(backupStoreId)] {
    return std::make_shared<const RestorePlan>(planRestore(data, storeId, backupStoreId));
  });
}

// The records of the spreadsheet archive, as the repository lists them.
struct ArchiveRecords {
  QList<ProductModel> products;
  QList<PersonModel> customers;
  QList<PersonModel> suppliers;
  QList<SaleModel> sales;
  QList<PurchaseModel> purchases;
  QList<VaultTransactionModel> vault;
};

QCoro::Task<bool> writeArchiveOnWorker(QString path, QString workFolder, ArchiveRecords records,
                                       std::optional<bool> is24Hour) {
  return runOnWorker(
      [path = std::move(path), workFolder = std::move(workFolder), records = std::move(records), is24Hour] {
        using namespace StoreArchive;
        // The sales and purchases sheets also take the lists of persons, so customers and
        // suppliers must be loaded before this runs.
        const QList<SpreadsheetSheet> sheets{productsSheet(records.products),
                                             salesSheet(records.sales, records.customers, is24Hour),
                                             purchasesSheet(records.purchases, records.suppliers, is24Hour),
                                             customersSheet(records.customers),
                                             suppliersSheet(records.suppliers),
                                             vaultSheet(records.vault, is24Hour)};
        return writeSpreadsheet(path, sheets, workFolder);
      });
}

// The restored documents are freed on a worker: the UI thread would stop for hundreds of thousands of maps. GCC 12: a
// plain function, not a coroutine.
QCoro::Task<bool> releaseOnWorker(std::shared_ptr<const RestorePlan> plan) {
  // The caller gives up its pointer, so the reset drops the last reference here; a copy kept
  // elsewhere would move the freeing to the thread that holds it.
  return runOnWorker([plan = std::move(plan)]() mutable {
    plan.reset();
    return true;
  });
}

// The screens showing the restored tables reload at once from the cache, then a whole cycle carries the restored
// records up and pulls what the backend holds. The cycle reports its own failures (syncNow never throws); the
// restore's result does not depend on it.
QCoro::Task<void> syncAfterRestore(QPointer<SyncService> sync, QStringList tables) {
  // Takes a QPointer and nothing of BackupService, because it goes on after the restore has
  // returned and either service may be gone by then.
  if (!sync) co_return;
  sync->announceRewrittenTables(tables);
  // A cycle already running read its queue before the restore wrote it: the restored records need one of their own.
  while (sync && sync->isSyncing()) co_await qCoro(sync.data(), &SyncService::isSyncingChanged);
  if (sync) co_await sync->syncNow();
}

QString tooLargeMessage(qint64 bytes) {
  constexpr qint64 kMegabyte = 1024 * 1024;
  // The size is rounded up so that it reads above the limit: one byte over 1024 MiB shows as 1025,
  // not 1024.
  return kImportFailed + QStringLiteral(
                             "حجم الملف (%1 ميغابايت) أكبر من الحد المسموح به لملف النسخة الاحتياطية "
                             "(%2 ميغابايت).")
                             .arg((bytes + kMegabyte - 1) / kMegabyte)
                             .arg(BackupService::kMaxBackupBytes / kMegabyte);
}

QString skippedMessage(int skipped) {
  return QStringLiteral("تمت استعادة النسخة الاحتياطية، لكن تم تخطي سجلات تالفة تعذرت قراءتها (عددها: %1).")
      .arg(skipped);
}

}  // namespace

BackupService::BackupService(LocalDbService& localDb, LocalRepository& repository, AuthService& auth, SyncService* sync,
                             const SettingsService* settings, BackupPlatform platform, QObject* parent)
    : QObject(parent),
      m_localDb(localDb),
      m_repository(repository),
      m_auth(auth),
      m_sync(sync),
      m_settings(settings),
      m_platform(std::move(platform)) {
  // The signal can also announce a new user, so the folder is cleared only when there is none.
  connect(&m_auth, &AuthService::currentUserChanged, this, [this] {
    if (!m_auth.currentUser()) removeTemporaryFiles();
  });
}

QCoro::Task<std::optional<QString>> BackupService::exportFullDatabaseJson() {
  QPointer<BackupService> self(this);
  try {
    const QString shopName = BackupNames::shopName(m_auth.profile());
    // Shop name, time and user are taken before the first await, so the head describes one moment,
    // whatever changes while the tables are read.
    const BackupHeader header{DateTime::now().toIsoString(), shopName, m_auth.activeUserId()};
    QList<TableRecords> tables;
    for (const QString& table : backupTables()) {
      QList<QJsonObject> records = co_await m_localDb.getAllCachedRecords(table);
      if (!self) co_return kCancelled;
      tables.append({table, std::move(records)});
    }
    const QString path = temporaryPath(BackupNames::backupFileName(shopName, Clock::nowUtc().toMSecsSinceEpoch()));
    co_await writeBackupOnWorker(path, header, std::move(tables));
    if (!self) co_return kCancelled;
    const QString shareText = QStringLiteral("نسخة احتياطية لقاعدة بيانات متجر ") + shopName;
    if (!co_await shareAndRemove(path, shareText)) co_return kCancelled;
    co_return std::nullopt;
  } catch (const std::exception& error) {
    qCWarning(lcBackup).noquote() << "[BackupService]"
                                  << "Exporting the JSON backup failed:" << error.what();
    co_return errorText(error);
  }
}

QCoro::Task<std::optional<QString>> BackupService::restoreFromBackup(NewerRecordsQuestion askNewer) {
  QPointer<BackupService> self(this);
  std::optional<QString> file;
  try {
    file = co_await m_platform.files->chooseFile(QStringLiteral("اختر ملف النسخة الاحتياطية"));
  } catch (const std::exception& error) {
    co_return errorText(error);
  }
  if (!self || !file) co_return kCancelled;
  co_return co_await performRestoreOperation(*file, std::move(askNewer));
}

QCoro::Task<std::optional<QString>> BackupService::performRestoreOperation(QString file,
                                                                           NewerRecordsQuestion askNewer) {
  // A missing file has size 0 here and passes; it then fails to open in readBackupFile and comes
  // back as Unreadable.
  const qint64 size = QFileInfo(file).size();
  if (size > kMaxBackupBytes) co_return tooLargeMessage(size);
  QPointer<BackupService> self(this);
  BackupFile backup = co_await readBackupOnWorker(file);
  if (!self) co_return kCancelled;
  if (backup.shape == BackupFile::Shape::Unreadable) co_return kImportFailed + backup.error;
  if (backup.shape == BackupFile::Shape::NotBackup) co_return kInvalidFile;
  if (backup.shape == BackupFile::Shape::DamagedData) co_return kDamagedData;

  // The file has passed the checks of its shape, so the dialog opens only now. Progress stands at
  // 0.1 while planning, climbs to 0.9 with the tables and reaches 1.0 at the end.
  m_progress.update(QStringLiteral("جاري فحص النسخة..."), 0.1);
  openProgressDialog();
  const QString storeId = m_auth.activeUserId();
  std::shared_ptr<const RestorePlan> plan =
      co_await planRestoreOnWorker(std::move(backup.data), storeId, backup.userId);
  backup = {};
  if (!self) co_return kCancelled;
  // A backup of another store comes under new ids and replaces nothing.
  if (askNewer && !plan->renamed) {
    const int newer = co_await newerRecordsIn(plan);
    if (!self) co_return kCancelled;
    if (newer > 0) {
      // The progress dialog makes way for the question and returns if the user goes on. Nothing
      // has been written yet, so a refusal leaves the store as it was.
      closeProgressDialog();
      const bool goOn = co_await askNewer(newer);
      if (!self || !goOn) co_return kCancelled;
      openProgressDialog();
    }
  }
  const double memberCount = std::max<qsizetype>(plan->members.size(), 1);
  // The screens hear of the restored tables once, after the last of them.
  auto hold = std::make_unique<StoreChanges::Hold>(&m_localDb.changes());
  for (qsizetype done = 0; done < plan->members.size(); ++done) {
    const QString table = plan->members.at(done).name;
    m_progress.setStatusText(QStringLiteral("جاري استيراد جدول \"%1\"...").arg(table));
    // A member without records leaves its local table alone but still counts as a step; an empty
    // list is different and clears the table.
    if (plan->members.at(done).records) {
      const std::optional<QString> failure =
          co_await failureOf(replaceTable(m_localDb, table, *plan->members.at(done).records));
      if (!self) co_return kCancelled;
      // Each table is committed by itself, so a failure at the third leaves the first two restored
      // and queued. The loop stops here and no sync cycle is started.
      if (failure) {
        closeProgressDialog();
        co_return kImportFailed + *failure;
      }
    }
    // With 4 members the value is 0.375 after the first and 0.9 after the last.
    m_progress.update(m_progress.statusText(), 0.2 + 0.7 * double(done + 1) / memberCount);
  }
  // Must end before the awaits below, or the screens would learn of the new tables only once this
  // coroutine has finished.
  hold.reset();
  qCInfo(lcBackup).noquote() << "[BackupService]"
                             << QStringLiteral("Restored %1 tables; %2 documents skipped%3.")
                                    .arg(plan->members.size())
                                    .arg(plan->skipped)
                                    .arg(plan->renamed ? QStringLiteral(", records renamed") : QString());
  // The count and the names are copied out because the plan is given away to be freed. Only tables
  // that were rewritten are named, so the others are not announced.
  const int skipped = plan->skipped;
  QStringList restoredTables;
  for (const RestoreMember& member : plan->members) {
    if (member.records) restoredTables << member.name;
  }
  co_await releaseOnWorker(std::move(plan));
  if (!self) co_return kCancelled;
  m_progress.update(QStringLiteral("اكتملت الاستعادة بنجاح!"), 1.0);
  co_await QCoro::sleepFor(kFinishedPause);
  if (!self) co_return kCancelled;
  closeProgressDialog();
  if (m_sync)
    detach(syncAfterRestore(m_sync, restoredTables), lcBackup(), QStringLiteral("The sync cycle after the restore"));
  // The restore has succeeded here too: this text is a notice about records left out, so a caller
  // cannot take every message for a failed restore.
  if (skipped > 0) co_return skippedMessage(skipped);
  co_return std::nullopt;
}

QCoro::Task<int> BackupService::newerRecordsIn(std::shared_ptr<const RestorePlan> plan) {
  QPointer<BackupService> self(this);
  int newer = 0;
  for (const RestoreMember& member : plan->members) {
    if (!member.records) continue;
    const QList<QJsonObject> current = co_await m_localDb.getAllCachedRecords(member.name);
    // This 0 does not pass for an answer: the caller tests its own pointer next and returns
    // kCancelled.
    if (!self) co_return 0;
    newer += countNewerThanBackup(*member.records, current);
  }
  co_return newer;
}

QCoro::Task<std::optional<QString>> BackupService::exportFullStoreDataToExcel() {
  QPointer<BackupService> self(this);
  try {
    const QString shopName = BackupNames::shopName(m_auth.profile());
    const std::optional<bool> is24Hour = m_settings ? std::optional<bool>(m_settings->is24Hour()) : std::nullopt;
    ArchiveRecords records;
    records.products = co_await m_repository.getProducts();
    if (!self) co_return kCancelled;
    records.customers = co_await m_repository.getPersons(QStringLiteral("customer"));
    if (!self) co_return kCancelled;
    records.suppliers = co_await m_repository.getPersons(QStringLiteral("supplier"));
    if (!self) co_return kCancelled;
    records.sales = co_await m_repository.getSales();
    if (!self) co_return kCancelled;
    records.purchases = co_await m_repository.getPurchases();
    if (!self) co_return kCancelled;
    records.vault = co_await m_repository.getTransactions();
    if (!self) co_return kCancelled;

    const QString path = temporaryPath(BackupNames::archiveFileName(shopName, Clock::now().date()));
    const bool written = co_await writeArchiveOnWorker(path, m_platform.temporaryFolder, std::move(records), is24Hour);
    if (!self) co_return kCancelled;
    if (!written) co_return kWorkbookFailed;
    const QString shareText = QStringLiteral("أرشيف بيانات متجر %1 الشامل").arg(shopName);
    if (!co_await shareAndRemove(path, shareText)) co_return kCancelled;
    co_return std::nullopt;
  } catch (const std::exception& error) {
    qCWarning(lcBackup).noquote() << "[BackupService]"
                                  << "Exporting the spreadsheet archive failed:" << error.what();
    co_return errorText(error);
  }
}

void BackupService::removeTemporaryFiles() const {
  const QDir folder(m_platform.temporaryFolder);
  // The first two patterns repeat the prefixes of backupFileName and archiveFileName: a prefix
  // changed there must be changed here, or its leftovers stay in the folder.
  const QStringList exports = folder.entryList(
      {QStringLiteral("نسخة_احتياطية_*.json"), QStringLiteral("أرشيف_*.xlsx"), QStringLiteral("workbook-*.xlsx")},
      QDir::Files);
  for (const QString& name : exports) QFile::remove(folder.filePath(name));
}

QString BackupService::temporaryPath(const QString& fileName) const {
  return m_platform.temporaryFolder + u'/' + fileName;
}

QCoro::Task<bool> BackupService::shareAndRemove(QString path, QString text) {
  // GCC 12: named list.
  const QStringList files{path};
  // The file is deleted once the sharing has finished and not before, whether it succeeded, was
  // refused or threw. An exception goes on to the export, which logs it and returns its text.
  bool shared = false;
  try {
    shared = co_await m_platform.sharing->shareFiles(files, text);
  } catch (...) {
    QFile::remove(path);
    throw;
  }
  QFile::remove(path);
  co_return shared;
}

void BackupService::openProgressDialog() {
  m_progress.setDialogOpen(true);
  // Without a presenter only the flag is set. The dialog gets a pointer to m_progress, so later
  // updates need no second push.
  if (m_platform.presenter)
    m_platform.presenter->push(QStringLiteral("RestoreProgressDialog"),
                               {{QStringLiteral("progress"), QVariant::fromValue(&m_progress)}});
}

void BackupService::closeProgressDialog() {
  // Lowers the flag only; the presenter is not called here.
  m_progress.setDialogOpen(false);
}
