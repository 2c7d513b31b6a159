// Prints how long the database worker takes to write 100,000 cached documents in one batch, to read them back,
// and to run 1,000 single-row jobs one after another (the shape of a record write plus its queued operation).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "data/database/app_database.h"
#include "data/database/live_tables.h"

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  // Declared before the database, so it is destroyed after it: the file is closed before its
  // folder is removed.
  QTemporaryDir dir;
  AppDatabase database(dir.filePath(QStringLiteral("zelmora.db.sqlite")));
  QTextStream out(stdout);
  QElapsedTimer timer;

  timer.start();
  // A trivial query as the first job. The database object was made before the clock started, so
  // the figure holds what is left to do until a first answer comes back.
  database.submit([](SqliteConnection& c) { return c.scalar(QStringLiteral("SELECT 1;")); }).waitForFinished();
  out << "opening a new file: " << timer.elapsed() << " ms\n";

  constexpr int kProducts = 100000;
  QList<DataCacheCompanion> rows;
  rows.reserve(kProducts);
  const QDateTime now = QDateTime::currentDateTime();
  for (int i = 0; i < kProducts; ++i) {
    // `arg` fills every %1 in the text at once: row 7 gets the id product-7 and the barcode 627.
    // The list is built before the clock restarts, so making the texts isn't counted.
    rows << DataCacheCompanion{QStringLiteral("products"), QStringLiteral("product-%1").arg(i),
                               QStringLiteral("{\"id\":\"product-%1\",\"name\":\"صنف %1\",\"price\":12.5,"
                                              "\"stock\":40,\"barcode\":\"62%1\"}")
                                   .arg(i),
                               now};
  }
  timer.restart();
  // The job captures the list by value, which shares its data and doesn't copy 100,000 rows.
  // Waiting for the job keeps the whole write inside the timed span.
  database.submit([rows](SqliteConnection& c) { insertDataCacheRows(c, rows, OnConflict::Replace); }).waitForFinished();
  out << "writing " << kProducts << " documents in one batch: " << timer.elapsed() << " ms\n";

  timer.restart();
  const qsizetype read = database
                             .submit([](SqliteConnection& c) {
                               // The rows are decoded inside the job and only their number is
                               // returned, so the time covers reading and decoding.
                               QList<DataCacheData> documents;
                               // The column list comes from the type that also decodes the row, so
                               // the two stay in step.
                               SqliteStatement statement = c.prepare(
                                   QStringLiteral("SELECT %1 FROM data_cache WHERE target_table = 'products';")
                                       .arg(DataCacheData::selectColumns()));
                               while (statement.step()) documents << DataCacheData::fromRow(statement);
                               return documents.size();
                             })
                             .result();
  out << "reading " << read << " documents: " << timer.elapsed() << " ms\n";

  constexpr int kWrites = 1000;
  timer.restart();
  // Each job is waited for before the next is submitted, so nothing is batched and each write pays
  // for its own hand-over and commit.
  for (int i = 0; i < kWrites; ++i) {
    database
        .submit([i, now](SqliteConnection& c) {
          // One transaction puts the record and its queued operation in a single commit. Without
          // it SQLite would commit each insert by itself, and one could be stored without the
          // other.
          c.transaction([&] {
            insertDataCache(c, {QStringLiteral("sales"), QStringLiteral("sale-%1").arg(i), QStringLiteral("{}"), now},
                            OnConflict::Replace);
            insertSyncQueue(c, {QStringLiteral("sales"), QStringLiteral("insert"), QStringLiteral("sale-%1").arg(i),
                                QStringLiteral("{}"), now, std::nullopt, std::nullopt});
          });
        })
        .waitForFinished();
  }
  // The figure is the total: 250 ms for the 1,000 jobs means 0.25 ms each.
  out << kWrites << " record-and-operation transactions, one job each: " << timer.elapsed() << " ms\n";
  return 0;
}
