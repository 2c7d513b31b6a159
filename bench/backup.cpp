// The JSON backup of a shop's store of years (the generated store): its export, and its restore into a fresh store
// file against the same documents written by plain statements in one transaction; the spreadsheet archive of the same
// store; and the longest time the event loop went without turning while each ran (what a window would show as a
// freeze), against the 50 ms a window may take.
#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "data/database/sqlite_connection.h"
#include "platform/file_sharing.h"
#include "services/backup/backup_json.h"
#include "services/backup/backup_service.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "signed_out_writer.h"
#include "store_generator.h"
#include "test_account.h"

namespace {

const QString kStore = QStringLiteral("7b0e8a52-3c1d-4f6e-8a9b-0123456789ab");

// Keeps the shared file in a folder of the benchmark's own.
class FolderSharing : public FileSharing {
 public:
  explicit FolderSharing(QString folder) : m_folder(std::move(folder)) {}

 protected:
  // A copy: GCC 12 moves a member named in co_return.
  QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return QString(m_folder); }
  void openFolder(const QString&) override {}

 private:
  QString m_folder;
};

// The longest pause of the event loop while `task` runs.
template <typename T>
std::pair<T, double> runWatched(QCoro::Task<T> task) {
  QElapsedTimer sinceTick;
  double longest = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
  });
  sinceTick.start();
  ticker.start();
  T result = QCoro::waitFor(std::move(task));
  return {std::move(result), longest};
}

// The event loop with nothing to do for as long, under the same load: what the machine alone costs a window.
QCoro::Task<bool> idleFor(std::chrono::milliseconds duration) {
  co_await QCoro::sleepFor(duration);
  co_return true;
}

// The restored documents written again, under the same tables, by prepared statements in one transaction: each
// document encoded once, its cache row and its queue row inserted.
double plainWrite(LocalDbService& db, const QHash<QString, QList<QJsonObject>>& tables) {
  QElapsedTimer timer;
  timer.start();
  QCoro::waitFor(db.database().run([tables](SqliteConnection& connection) {
    connection.transaction([&] {
      SqliteStatement cache = connection.prepare(
          "INSERT OR REPLACE INTO data_cache (target_table, record_id, json_data, cached_at) VALUES (?, ?, ?, ?)");
      SqliteStatement queue = connection.prepare(
          "INSERT INTO sync_queue (target_table, operation, record_id, payload, created_at, retry_count, is_synced) "
          "VALUES (?, ?, ?, ?, ?, 0, 0)");
      const qint64 now = QDateTime::currentSecsSinceEpoch();
      for (auto it = tables.begin(); it != tables.end(); ++it) {
        connection.execute("DELETE FROM data_cache WHERE target_table = ?", {it.key()});
        for (const QJsonObject& document : it.value()) {
          const QString id = document.value("id").toString();
          const QString json = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
          cache.reset();
          cache.bindAll({it.key(), id, json, now});
          cache.execute();
          queue.reset();
          queue.bindAll({it.key(), QStringLiteral("upsert"), id, json, now});
          queue.execute();
        }
      }
    });
  }));
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QTemporaryDir dir;
  const QString shared = dir.filePath("shared");
  const QString temporary = dir.filePath("temporary");
  QDir().mkpath(shared);
  QDir().mkpath(temporary);

  // The store's owner signed in, with a session played in memory.
  TestAccount account;
  account.gateway->user = BackendUser{kStore, {}, {}};
  account.gateway->profile = {{"id", kStore}, {"shop_name", "متجر الأمل"}};
  QCoro::waitFor(account.auth.login({}, {}));
  AuthService& auth = account.auth;
  FolderSharing sharing(shared);

  const StoreSize size = StoreSize::large();
  copyGeneratedStore(size, 1, dir.filePath("source.sqlite"));
  LocalDbService source(dir.filePath("source.sqlite"));
  source.init();
  QHash<QString, QList<QJsonObject>> tables;
  qsizetype documents = 0;
  for (const QString& table : backupTables()) {
    tables.insert(table, QCoro::waitFor(source.getAllCachedRecords(table)));
    documents += tables.value(table).size();
  }
  // The export's first pass reads the tables from the file, as the first export of a run does.
  source.onClose();
  LocalDbService reopened(dir.filePath("source.sqlite"));
  reopened.init();
  LocalRepository sourceRepository(reopened, signedOutWriter(), noBackendWarehouses());
  BackupService exporter(reopened, sourceRepository, auth, nullptr, nullptr,
                         BackupPlatform{nullptr, &sharing, nullptr, temporary});
  out << "store (generated, seed 1): " << size.products << " products, " << size.sales << " sales, about "
      << size.sales * size.linesPerSale << " lines, " << documents << " documents in all\n";

  // The first export reads the tables from the file; the second finds them in memory, as on a working day.
  for (const char* pass : {"cold", "warm"}) {
    QElapsedTimer timer;
    timer.start();
    const auto [result, pause] = runWatched(exporter.exportFullDatabaseJson());
    out << "  JSON export (" << pass << "): " << timer.elapsed() / 1000.0 << " s"
        << (result ? " FAILED: " + *result : QString()) << ", longest event-loop pause " << pause
        << " ms (goal 50 ms, ratio " << pause / 50 << ")\n";
  }
  const QFileInfoList files = QDir(shared).entryInfoList({"*.json"}, QDir::Files, QDir::Time);
  const QString backupFile = files.first().filePath();
  out << "  backup file: " << files.first().size() / (1024.0 * 1024.0) << " MiB\n";

  {
    QElapsedTimer timer;
    timer.start();
    const auto [result, pause] = runWatched(exporter.exportFullStoreDataToExcel());
    out << "  spreadsheet archive: " << timer.elapsed() / 1000.0 << " s" << (result ? " FAILED: " + *result : QString())
        << ", longest event-loop pause " << pause << " ms (goal 50 ms, ratio " << pause / 50 << ")\n";
  }

  LocalDbService target(dir.filePath("target.sqlite"));
  target.init();
  LocalRepository targetRepository(target, signedOutWriter(), noBackendWarehouses());
  BackupService restorer(target, targetRepository, auth, nullptr, nullptr,
                         BackupPlatform{nullptr, &sharing, nullptr, temporary});
  QElapsedTimer timer;
  timer.start();
  const auto [result, pause] = runWatched(restorer.performRestoreOperation(backupFile));
  const double restore = timer.nsecsElapsed() / 1e6 - BackupService::kFinishedPause.count();
  out << "  restore into a fresh store: " << restore / 1000.0 << " s (without the "
      << BackupService::kFinishedPause.count() << " ms the finished dialog stays)"
      << (result ? " FAILED: " + *result : QString()) << ", longest event-loop pause " << pause
      << " ms (goal 50 ms, ratio " << pause / 50 << ")\n";
  out << "  queued: " << QCoro::waitFor(target.getPendingCount()) << " operations\n";
  const double floor = runWatched(idleFor(std::chrono::milliseconds(qint64(restore)))).second;
  out << "  the event loop with nothing to do for as long: longest pause " << floor
      << " ms (the machine's own; restore / nothing: " << pause / floor << ")\n";

  LocalDbService plain(dir.filePath("plain.sqlite"));
  plain.init();
  QCoro::waitFor(plain.getPendingCount());
  const double statements = plainWrite(plain, tables);
  out << "  plain statements, same documents, one transaction: " << statements / 1000.0 << " s\n";
  timer.restart();
  QFile file(backupFile);
  file.open(QIODevice::ReadOnly);
  const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
  const double parse = timer.nsecsElapsed() / 1e6;
  out << "  reading and decoding the file alone: " << parse / 1000.0 << " s\n";
  out << "  ratio restore / plain statements: " << restore / statements << "\n";
  out << "  ratio restore / (decoding + plain statements): " << restore / (parse + statements) << "\n";
  return 0;
}
