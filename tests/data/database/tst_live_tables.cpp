/*
 * Runs typed inserts, updates and reads of data_cache and sync_queue rows against real SQLite
 * files. A test passes a lambda to run, which hands it the connection, and awaitTask returns the
 * lambda's result or throws its exception in the test body. Statements therefore execute inside
 * the lambdas, while most comparisons happen on the returned copies. Rows that fail the check
 * before writing raise InvalidRowError, whereas SQLite's own refusals arrive as DatabaseError. A
 * new database file per test keeps rows and ids from carrying over.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "core/errors.h"
#include "data/database/app_database.h"
#include "data/database/live_tables.h"

namespace {

DataCacheCompanion cacheRow(const QString& recordId, const QString& json = QStringLiteral("{}")) {
  return {QStringLiteral("products"), recordId, json, QDateTime::currentDateTime()};
}

// The last two members, retryCount and isSynced, stay unset so that the insert falls back to the
// column defaults. Two identical rows may stand in the queue, as the update test relies on.
SyncQueueCompanion queueRow() {
  return {QStringLiteral("products"),
          QStringLiteral("insert"),
          QStringLiteral("r1"),
          QStringLiteral("{}"),
          QDateTime::currentDateTime(),
          std::nullopt,
          std::nullopt};
}

// Sorting by id puts rows in insertion order, so tests may address them by position.
QList<SyncQueueData> queue(SqliteConnection& c) {
  QList<SyncQueueData> rows;
  SqliteStatement statement =
      c.prepare(QStringLiteral("SELECT %1 FROM sync_queue ORDER BY id;").arg(SyncQueueData::selectColumns()));
  while (statement.step()) rows << SyncQueueData::fromRow(statement);
  return rows;
}

QList<DataCacheData> cache(SqliteConnection& c) {
  QList<DataCacheData> rows;
  SqliteStatement statement =
      c.prepare(QStringLiteral("SELECT %1 FROM data_cache ORDER BY id;").arg(DataCacheData::selectColumns()));
  while (statement.step()) rows << DataCacheData::fromRow(statement);
  return rows;
}

}  // namespace

class LiveTablesTest : public QObject {
  Q_OBJECT

 private:
  // Declared before m_database, so the directory is destroyed after the database that lives in it.
  QTemporaryDir m_dir;
  std::unique_ptr<AppDatabase> m_database;

 private slots:
  void init() {
    // Static, so the number keeps rising across tests and data rows: live1, live2 and so on. The
    // numbered subdirectory is not created here, so opening the database has to cope with a
    // missing parent directory.
    static int files = 0;
    m_database = std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("live%1/zelmora.db.sqlite").arg(++files)));
  }
  void cleanup() { m_database.reset(); }

  void queuedOperationTakesTheColumnDefaultsAndWholeSeconds() {
    SyncQueueCompanion row = queueRow();
    // The 750 ms tell cutting off from rounding: 10:15:30.750 must come back as 10:15:30, while
    // rounding would give 10:15:31.
    row.createdAt = QDateTime(QDate(2025, 3, 14), QTime(10, 15, 30, 750));
    const QList<SyncQueueData> rows = awaitTask(m_database->run([row](SqliteConnection& c) {
      insertSyncQueue(c, row);
      return queue(c);
    }));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().retryCount, 0);
    QCOMPARE(rows.first().isSynced, false);
    QCOMPARE(rows.first().createdAt, QDateTime(QDate(2025, 3, 14), QTime(10, 15, 30)));
    // QDateTime equality compares instants, so a UTC value for the same moment would pass the line
    // above. This pins the stored time to being read back as local time.
    QCOMPARE(rows.first().createdAt.timeSpec(), Qt::LocalTime);
    QCOMPARE(rows.first().payload, QStringLiteral("{}"));
  }

  void invalidRowNeverReachesTheFile_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("present");  // present but without an acceptable value
    for (const char* field : {"targetTable", "recordId", "jsonData", "cachedAt"}) {
      QTest::addRow("data_cache without %s", field) << "data_cache" << field << false;
    }
    for (const char* field : {"targetTable", "operation", "recordId", "payload", "createdAt"}) {
      QTest::addRow("sync_queue without %s", field) << "sync_queue" << field << false;
    }
    // From here on the optional is set but holds a null or invalid value, which must be refused
    // just like a missing one.
    QTest::newRow("null json text") << "data_cache"
                                    << "jsonData" << true;
    QTest::newRow("invalid cache time") << "data_cache"
                                        << "cachedAt" << true;
    QTest::newRow("null payload") << "sync_queue"
                                  << "payload" << true;
  }

  void invalidRowNeverReachesTheFile() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, present);
    DataCacheCompanion cacheValues = cacheRow(QStringLiteral("r1"));
    SyncQueueCompanion queueValues = queueRow();
    // Takes the value type from the optional itself, so the same lambda serves text and time
    // fields. With present set, the slot holds a default-constructed value, that is a null QString
    // or an invalid QDateTime; otherwise it becomes empty.
    const auto unset = [&](auto& slot) {
      using Value = typename std::decay_t<decltype(slot)>::value_type;
      slot = present ? std::optional<Value>(Value()) : std::nullopt;
    };
    // Both companions have targetTable and recordId, so the table decides which one is spoiled.
    // The remaining field names belong to just one companion and need no such choice.
    if (field == "targetTable") table == "data_cache" ? unset(cacheValues.targetTable) : unset(queueValues.targetTable);
    if (field == "recordId") table == "data_cache" ? unset(cacheValues.recordId) : unset(queueValues.recordId);
    if (field == "jsonData") unset(cacheValues.jsonData);
    if (field == "cachedAt") unset(cacheValues.cachedAt);
    if (field == "operation") unset(queueValues.operation);
    if (field == "payload") unset(queueValues.payload);
    if (field == "createdAt") unset(queueValues.createdAt);

    const auto [refusedField, written, rows] =
        awaitTask(m_database->run([=](SqliteConnection& c) -> std::tuple<QString, QSet<QString>, qint64> {
          // Discards what was recorded before, so that the set taken after the attempt speaks for
          // this insert alone.
          c.takeChangedTables();
          QString refused;
          try {
            if (table == "data_cache") {
              insertDataCache(c, cacheValues, OnConflict::Replace);
            } else {
              insertSyncQueue(c, queueValues);
            }
          } catch (const InvalidRowError& error) {
            // Caught inside the lambda so that the same connection can still report its changed
            // tables and row count. If nothing is thrown, refused stays null and the comparison
            // with the field name fails.
            refused = error.field();
          }
          const QSet<QString> written = c.takeChangedTables();
          return {refused, written, c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)).toLongLong()};
        }));
    QCOMPARE(refusedField, field);
    QCOMPARE(written, QSet<QString>());  // no statement touched the table
    QCOMPARE(rows, 0);
  }

  void replacingACachedRecordGivesItANewRow() {
    const auto [firstId, rows] = awaitTask(m_database->run([](SqliteConnection& c) {
      const qint64 firstId = insertDataCache(c, cacheRow(QStringLiteral("p1"), QStringLiteral("{\"v\":1}")));
      // The row in between makes the order telling. With p1 and p2 inserted in turn, an update in
      // place would leave p1 first; a replacement with a higher id moves it behind p2.
      insertDataCache(c, cacheRow(QStringLiteral("p2")));
      insertDataCache(c, cacheRow(QStringLiteral("p1"), QStringLiteral("{\"v\":2}")), OnConflict::Replace);
      return std::make_pair(firstId, cache(c));
    }));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().recordId, QStringLiteral("p1"));
    QVERIFY(rows.last().id > firstId);
    QCOMPARE(rows.last().jsonData, QStringLiteral("{\"v\":2}"));

    // Without OnConflict::Replace the second p1 has to fail. The row itself is well formed, so the
    // refusal must come from SQLite's UNIQUE constraint, and the separate handlers tell the two
    // sources apart.
    try {
      awaitTask(
          m_database->run([](SqliteConnection& c) { return insertDataCache(c, cacheRow(QStringLiteral("p1"))); }));
      QFAIL("a second row for the same record must be refused");
    } catch (const InvalidRowError&) {
      QFAIL("the file refuses it, not the row check");
    } catch (const DatabaseError& error) {
      QVERIFY2(error.message().contains(QStringLiteral("UNIQUE")), qPrintable(error.message()));
    }
    // Compares ids as well as contents, so the refused insert must have left the earlier rows
    // untouched.
    QCOMPARE(awaitTask(m_database->run([](SqliteConnection& c) { return cache(c); })), rows);
  }

  void batchIsWholeOrNothing() {
    QList<DataCacheCompanion> rows;
    for (int i = 0; i < 500; ++i) rows << cacheRow(QString::number(i));
    QList<DataCacheCompanion> broken = rows;
    // The last row is the broken one, so a batch that wrote as it went would leave 499 rows
    // behind.
    broken.last().jsonData.reset();
    // Set up before both runs, so a change signal from the failed batch would be counted too.
    QSignalSpy changes(m_database.get(), &DatabaseWorker::tablesChanged);

    QVERIFY_THROWS_EXCEPTION(
        InvalidRowError, awaitTask(m_database->run([broken](SqliteConnection& c) { insertDataCacheRows(c, broken); })));
    const qint64 count = awaitTask(m_database->run([rows](SqliteConnection& c) {
      const qint64 before = c.scalar(QStringLiteral("SELECT COUNT(*) FROM data_cache;")).toLongLong();
      insertDataCacheRows(c, rows, OnConflict::Replace);
      insertDataCacheRows(c, rows, OnConflict::Replace);
      // Packs two counts into one number: 0 before and 500 after give 500, while 499 leftovers
      // would give 4990500. The second batch replaces the same 500 records, so it must not raise
      // the count.
      return before * 10000 + c.scalar(QStringLiteral("SELECT COUNT(*) FROM data_cache;")).toLongLong();
    }));
    QCOMPARE(count, 500);
    // Keeps processing events until the signal has been recorded, since the awaited result may be
    // there first. Two batches in one run must be announced once.
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toStringList(), QStringList{"data_cache"});
  }

  void updateChangesOnlyThePresentColumns() {
    const QList<SyncQueueData> rows = awaitTask(m_database->run([](SqliteConnection& c) {
      const qint64 first = insertSyncQueue(c, queueRow());
      // A second, identical row shows that the condition limits the update to the first id.
      insertSyncQueue(c, queueRow());
      SyncQueueCompanion synced;
      synced.isSynced = true;
      synced.retryCount = 3;
      const qint64 changed = updateSyncQueue(c, synced, QStringLiteral("id = ?"), {first});
      if (changed != 1) throw DatabaseError(QStringLiteral("expected one changed row"));
      return queue(c);
    }));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).isSynced, true);
    QCOMPARE(rows.at(0).retryCount, 3);
    QCOMPARE(rows.at(0).operation, QStringLiteral("insert"));
    QCOMPARE(rows.at(1).isSynced, false);
    QCOMPARE(rows.at(1).retryCount, 0);

    SyncQueueCompanion nullPayload;
    // A set but null payload is different from an absent one: absent columns are left alone by an
    // update, a null in this column is refused.
    nullPayload.payload = QString();
    QVERIFY_THROWS_EXCEPTION(InvalidRowError, awaitTask(m_database->run([nullPayload](SqliteConnection& c) {
                               return updateSyncQueue(c, nullPayload, QStringLiteral("1 = 1"));
                             })));
  }

  void textFormsNameEveryField() {
    const QDateTime at(QDate(2025, 1, 2), QTime(3, 4, 5));
    const DataCacheData row{7, "sales", "s1", "{}", at};
    QCOMPARE(row.toString(), QStringLiteral("DataCacheData(id: 7, targetTable: sales, recordId: s1, jsonData: {}, "
                                            "cachedAt: 2025-01-02T03:04:05)"));
    SyncQueueCompanion partial;
    partial.operation = QStringLiteral("delete");
    // A false value must print as false, not as absent; the unset retryCount beside it shows the
    // difference.
    partial.isSynced = false;
    QCOMPARE(partial.toString(), QStringLiteral("SyncQueueCompanion(targetTable: absent, operation: delete, recordId: "
                                                "absent, payload: absent, createdAt: absent, retryCount: absent, "
                                                "isSynced: false)"));
    // Equal rows must hash alike to work as keys in QHash or QSet; the next check shows that the
    // id alone makes rows unequal.
    QCOMPARE(qHash(row), qHash(DataCacheData{7, "sales", "s1", "{}", at}));
    QVERIFY(!(row == DataCacheData{8, "sales", "s1", "{}", at}));
  }
};

QTEST_GUILESS_MAIN(LiveTablesTest)
#include "tst_live_tables.moc"
