/*
 * Checks how AppDatabase creates, opens and repairs its file, and which rules the schema of a new
 * file enforces. Qt Test runs the slots in the order they are declared, and the first tests share
 * state: missingFileIsCreatedAtTheFirstStatement stores its path in m_newFile, and the newFile
 * tests and defaultsFillTheOtherColumns then open that file directly through SqliteConnection.
 * Those that write do so inside a transaction they roll back, so the next one finds the file as it
 * was created. The later tests each make or choose a path of their own, damage or lock the file
 * there where needed, and open it through AppDatabase.
 */
#include <sqlite3.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "core/errors.h"
#include "data/database/app_database.h"
#include "expected_schema.h"
#include "log_capture.h"
#include "platform/data_folder.h"
#include "schema_readout.h"

namespace {

// Runs on the database's own connection. That matters for synchronous, temp_store and
// foreign_keys, which belong to a connection and not to the file: another connection would show
// its own values.
QVariant firstValue(AppDatabase& database, const QString& sql) {
  return awaitTask(database.run([sql](SqliteConnection& c) { return c.scalar(sql); }));
}

}  // namespace

class AppDatabaseTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  // Set by missingFileIsCreatedAtTheFirstStatement and read by the tests that follow it; they
  // cannot run without it.
  QString m_newFile;
  int m_files = 0;

  // The counter gives each path a folder of its own (f1, f2 and so on) that does not exist yet, so
  // opening the database has to create the folder as well as the file.
  QString freshPath() { return m_dir.filePath(QStringLiteral("f%1/zelmora.db.sqlite").arg(++m_files)); }

  // A closed file at the current version, made by the application itself.
  QString createdFile() {
    const QString path = freshPath();
    AppDatabase database(path);
    // Constructing the object does not touch the disk; it takes a statement to create the file.
    awaitTask(database.select(QStringLiteral("SELECT 1;")));
    return path;
  }

 private slots:
  void initTestCase() { QVERIFY(m_dir.isValid()); }

  void missingFileIsCreatedAtTheFirstStatement() {
    m_newFile = freshPath();
    // Stands before the database, so that messages from its construction and opening are captured
    // too.
    LogCapture log;
    AppDatabase database(m_newFile);
    // The constructor alone must not create the file.
    QVERIFY(!QFile::exists(m_newFile));
    QCOMPARE(firstValue(database, QStringLiteral("SELECT COUNT(*) FROM data_cache;")).toInt(), 0);
    QVERIFY(QFile::exists(m_newFile));
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA user_version;")).toInt(), AppDatabase::kSchemaVersion);
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA journal_mode;")).toString(), QStringLiteral("wal"));
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA synchronous;")).toInt(), 2);  // FULL
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA temp_store;")).toInt(), 2);   // MEMORY
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);

    // Read through the database's own connection, while it is still open.
    const QStringList tables = awaitTask(database.run([](SqliteConnection& c) { return namesOf(c, "table"); }));
    QStringList expected;
    for (const auto& [name, columns] : expectedTables()) expected << name;
    // namesOf sorts by name, while expectedTables has an order of its own.
    expected.sort();
    QCOMPARE(tables, expected);
    const QStringList indexes = awaitTask(database.run([](SqliteConnection& c) { return namesOf(c, "index"); }));
    // A new file has just these six named indexes. The idx_..._sync_id indexes that older versions
    // carried are not among them.
    QCOMPARE(indexes,
             (QStringList{"idx_data_cache_method_notes", "idx_data_cache_sale_figures", "idx_data_cache_sale_ids",
                          "idx_data_cache_sale_line_figures", "idx_data_cache_table", "idx_sync_queue_pending"}));
    QCOMPARE(log.lines(), QStringList());
  }

  // One row per table, so a failure names the table that differs.
  void newFileColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    for (const auto& [name, columns] : expectedTables()) QTest::newRow(qPrintable(name)) << name << columns;
  }

  void newFileColumns() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // A second, plain connection reads what is in the file, without AppDatabase in between. The
    // comparison covers the column order too.
    SqliteConnection connection(m_newFile);
    QCOMPARE(columnsOf(connection, table), columns);
  }

  // Keys, references, checks and defaults of a new file, each shown by a statement the file accepts or refuses.
  void newFileRules_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    // Rows put these in front of a statement that needs an existing person or sale. The ids are
    // fixed to 1 so that the statement can refer to them.
    const QString person = QStringLiteral("INSERT INTO persons (id, name, type) VALUES (1, 'A', 'customer'); ");
    const QString sale = QStringLiteral("INSERT INTO sales (id, date, total, items_count) VALUES (1, 0, 10, 1); ");
    QTest::newRow("boolean takes 1") << "INSERT INTO categories (name, type, is_deleted) VALUES ('a', 'p', 1);" << true;
    QTest::newRow("boolean refuses 2") << "INSERT INTO categories (name, type, is_deleted) VALUES ('a', 'p', 2);"
                                       << false;
    QTest::newRow("is_synced refuses 2")
        << "INSERT INTO sync_queue (target_table, operation, record_id, payload, created_at, is_synced) "
           "VALUES ('t', 'insert', 'r', '{}', 0, 2);"
        << false;
    QTest::newRow("category name and type unique") << "INSERT INTO categories (name, type) VALUES ('a', 'p'); INSERT "
                                                      "INTO categories (name, type) VALUES ('a', 'p');"
                                                   << false;
    QTest::newRow("same category name, other type") << "INSERT INTO categories (name, type) VALUES ('a', 'p'); INSERT "
                                                       "INTO categories (name, type) VALUES ('a', 'e');"
                                                    << true;
    // Three persons without a sync id: NULLs do not collide with each other, even under a unique
    // rule.
    QTest::newRow("many null sync ids") << person +
                                               "INSERT INTO persons (name, type) VALUES ('B', 'c'); "
                                               "INSERT INTO persons (name, type) VALUES ('C', 'c');"
                                        << true;
    QTest::newRow("sync id unique") << "INSERT INTO warehouses (id, name, sync_id) VALUES ('w1', 'a', 's'); "
                                       "INSERT INTO warehouses (id, name, sync_id) VALUES ('w2', 'b', 's');"
                                    << false;
    // The two rows differ in cached_at alone, which shows that the key is the table and the record
    // id.
    QTest::newRow("data cache key unique")
        << "INSERT INTO data_cache (target_table, record_id, json_data, cached_at) VALUES ('products', 'r', '{}', 0); "
           "INSERT INTO data_cache (target_table, record_id, json_data, cached_at) VALUES ('products', 'r', '{}', 1);"
        << false;
    QTest::newRow("sale item needs its sale")
        << "INSERT INTO sale_items (sale_id, product_name, price) VALUES (7, 'x', 1);" << false;
    QTest::newRow("sale item with its sale")
        << sale + "INSERT INTO sale_items (sale_id, product_name, price) VALUES (1, 'x', 1);" << true;
    // The reference has no cascade: deleting a sale that still has an item is refused, and the
    // item is not deleted along with it.
    QTest::newRow("referenced sale stays")
        << sale + "INSERT INTO sale_items (sale_id, product_name, price) VALUES (1, 'x', 1); DELETE FROM sales;"
        << false;
    QTest::newRow("purchase item needs its purchase")
        << "INSERT INTO purchase_items (purchase_id, product_name, cost_price) VALUES (7, 'x', 1);" << false;
    QTest::newRow("product supplier is a person")
        << "INSERT INTO products (name, price, supplier_id) VALUES ('p', 1, 9);" << false;
    QTest::newRow("sale customer is a person")
        << "INSERT INTO sales (date, total, items_count, customer_id) VALUES (0, 1, 1, 9);" << false;
    QTest::newRow("purchase supplier is a person")
        << "INSERT INTO purchases (date, total, items_count, supplier_id) VALUES (0, 1, 1, 9);" << false;
    QTest::newRow("vault row person is a person")
        << "INSERT INTO vault_transactions (title, amount, date, type, person_id) VALUES ('t', 1, 0, 'in', 9);"
        << false;
    QTest::newRow("referenced person stays") << person +
                                                    "INSERT INTO vault_transactions (title, amount, date, type, "
                                                    "person_id) VALUES ('t', 1, 0, 'in', 1); DELETE FROM persons;"
                                             << false;
    // warehouse_stocks holds its keys as plain text without REFERENCES, so ids that match no
    // warehouse or product are accepted.
    QTest::newRow("text keys are not references")
        << "INSERT INTO warehouse_stocks (id, warehouse_id, product_id) VALUES ('s', 'none', 'none');" << true;
  }

  void newFileRules() {
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    SqliteConnection connection(m_newFile);
    connection.exec(QStringLiteral("PRAGMA foreign_keys = ON; BEGIN;"));
    bool ran = true;
    try {
      // One refused statement among several is enough to count as refused, so the statements
      // leading up to it have to be valid themselves.
      connection.exec(sql);
    } catch (const DatabaseError&) {
      ran = false;
    }
    // A broken constraint undoes its own statement and leaves the transaction open, so there is
    // something to roll back in both cases. It comes before the comparison, which leaves the
    // function when it fails.
    connection.exec(QStringLiteral("ROLLBACK;"));
    QCOMPARE(ran, accepted);
  }

  void defaultsFillTheOtherColumns() {
    SqliteConnection connection(m_newFile);
    connection.exec(QStringLiteral("BEGIN;"));
    connection.exec(QStringLiteral(
        "INSERT INTO warehouses (id, name) VALUES ('w', 'main');"
        "INSERT INTO stock_transfers (id, from_warehouse_id, to_warehouse_id, date) VALUES ('t', 'a', 'b', 0);"
        "INSERT INTO expenses (title, amount, date) VALUES ('rent', 5, 0);"
        "INSERT INTO sales (date, total, items_count) VALUES (0, 5, 1);"
        "INSERT INTO sync_queue (target_table, operation, record_id, payload, created_at) "
        "VALUES ('products', 'insert', 'r', '{}', 0);"));
    // The queries have no WHERE, so they rely on the row inserted above being the only one in its
    // table.
    const auto value = [&](const char* sql) { return connection.scalar(QString::fromUtf8(sql)); };
    // || joins text in SQL: 1, 0 and 0 give "100", so one comparison checks three defaults.
    QCOMPARE(value("SELECT is_active || is_default || is_deleted FROM warehouses;").toString(), QStringLiteral("100"));
    QCOMPARE(value("SELECT status FROM stock_transfers;").toString(), QStringLiteral("completed"));
    QCOMPARE(value("SELECT category FROM expenses;").toString(), QStringLiteral("عام"));
    QCOMPARE(value("SELECT payment_type FROM sales;").toString(), QStringLiteral("cash"));
    QCOMPARE(value("SELECT retry_count || is_synced FROM sync_queue;").toString(), QStringLiteral("00"));
    connection.exec(QStringLiteral("ROLLBACK;"));
  }

  void sqliteTemporaryFilesGoToTheApplicationTemporaryFolder() {
    // A variable of the SQLite library that holds for the whole process. No database is opened
    // here, so it must have been set earlier in the run.
    QVERIFY(sqlite3_temp_directory != nullptr);
    QCOMPARE(QString::fromUtf8(sqlite3_temp_directory),
             QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::TempLocation)));
  }

  void folderSettingReplacesTheDocumentsFolder() {
    // Neither level of this folder exists yet; opening the database has to create both.
    const QString folder = m_dir.filePath(QStringLiteral("profile/two"));
    qputenv(kDataFolderVariable, folder.toUtf8());
    QCOMPARE(AppDatabase::defaultFilePath(), folder + QStringLiteral("/zelmora.db.sqlite"));
    {
      AppDatabase database;
      awaitTask(database.select(QStringLiteral("SELECT 1;")));
    }
    QVERIFY(QFile::exists(folder + QStringLiteral("/zelmora.db.sqlite")));
    // The path is worked out again at each call, so removing the variable takes effect at once.
    // The fallback is compared as a path only; no database is opened in the documents folder.
    qunsetenv(kDataFolderVariable);
    QCOMPARE(AppDatabase::defaultFilePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                                 QStringLiteral("/zelmora.db.sqlite"));
  }

  void droppedLiveTableComesBackWithoutUpgrade() {
    const QString path = createdFile();
    {
      SqliteConnection connection(path);
      // Dropping the table drops its indexes with it, while user_version stays current. Opening
      // therefore has to restore both without an upgrade to prompt it.
      connection.exec(QStringLiteral("DROP TABLE data_cache;"));
    }
    LogCapture log;
    AppDatabase database(path);
    QCOMPARE(firstValue(database, QStringLiteral("SELECT COUNT(*) FROM data_cache;")).toInt(), 0);
    QCOMPARE(awaitTask(database.run([](SqliteConnection& c) { return namesOf(c, "index"); })),
             (QStringList{"idx_data_cache_method_notes", "idx_data_cache_sale_figures", "idx_data_cache_sale_ids",
                          "idx_data_cache_sale_line_figures", "idx_data_cache_table", "idx_sync_queue_pending"}));
    // data_cache is entry 10, counted from 0; the number has to follow when expectedTables changes
    // its order.
    QCOMPARE(awaitTask(database.run([](SqliteConnection& c) { return columnsOf(c, "data_cache"); })),
             expectedTables().at(10).second);
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA user_version;")).toInt(), AppDatabase::kSchemaVersion);
    QCOMPARE(log.lines(), QStringList());  // an upgrade step would have logged its column additions
  }

  void newerVersionIsStampedCurrent() {
    const QString path = createdFile();
    {
      SqliteConnection connection(path);
      // The number has to stay above kSchemaVersion, or the test no longer covers a newer file.
      // The dropped table shows that such a file also gets its missing tables back.
      connection.exec(QStringLiteral("PRAGMA user_version = 30; DROP TABLE categories;"));
    }
    LogCapture log;
    AppDatabase database(path);
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA user_version;")).toInt(), AppDatabase::kSchemaVersion);
    QCOMPARE(firstValue(database, QStringLiteral("SELECT COUNT(*) FROM categories;")).toInt(), 0);
    QCOMPARE(log.lines(), QStringList());
  }

  void failedOpeningFailsEveryStatementAlike() {
    const QString path = freshPath();
    // The test writes the file itself, so it has to create the folder first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bytes without the SQLite header, so the first read of the file fails.
    file.write(QByteArray(4096, 'x'));
    file.close();

    AppDatabase database(path);
    QStringList errors;
    for (int i = 0; i < 3; ++i) {
      try {
        // The statement would succeed on an empty database, so an error here comes from the
        // opening.
        awaitTask(database.execute(QStringLiteral("CREATE TABLE t (x);")));
      } catch (const DatabaseError& error) {
        errors << error.message();
      }
    }
    // Three errors for three attempts means that none went through; it also makes first() below
    // valid.
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.first(), QStringLiteral("file is not a database"));
    QCOMPARE(errors.count(errors.first()), 3);
    QFile reread(path);
    QVERIFY(reread.open(QIODevice::ReadOnly));
    // The unusable file must keep its content: opening may not replace it with a new database.
    QCOMPARE(reread.readAll(), QByteArray(4096, 'x'));
  }

  // Switching to WAL needs the file to itself; while another connection writes past the busy time-out, the pragmas
  // are skipped.
  void busyFileSkipsThePerformancePragmas() {
    const QString path = createdFile();
    SqliteConnection other(path);
    // The file was left in WAL mode, where no switch would be needed, so it is taken back to
    // DELETE first. BEGIN IMMEDIATE then holds the write lock, which blocks the switch to WAL but
    // still lets others read, so the COUNT below works.
    other.exec(QStringLiteral("PRAGMA journal_mode = DELETE; BEGIN IMMEDIATE;"));

    LogCapture log;
    AppDatabase database(path);
    QCOMPARE(firstValue(database, QStringLiteral("SELECT COUNT(*) FROM sync_queue;")).toInt(), 0);
    QCOMPARE(log.lines(), QStringList{"[AppDatabase] SQLite performance pragmas skipped: database is locked"});
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA temp_store;")).toInt(), 0);
    QCOMPARE(firstValue(database, QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);
    other.exec(QStringLiteral("ROLLBACK;"));
  }
};

// Gives the tests a QCoreApplication without a GUI. The moc file is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(AppDatabaseTest)
#include "tst_app_database.moc"
