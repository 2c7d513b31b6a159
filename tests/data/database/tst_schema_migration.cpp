/*
 * Writes database files as older schema versions left them, opens them through AppDatabase::open
 * and checks what the upgrade made of them. The fixture connection is closed before the upgrade
 * opens the same file, and schema readout helpers then compare tables, indexes and triggers with
 * the expected ones. Besides successful upgrades, the tests cover two kinds of failure: a failed
 * table rebuild is logged and the upgrade continues, while another failing step leaves the old
 * version number in place and makes queries fail. The last test calls the rebuild directly on a
 * current file.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "await_task.h"
#include "core/errors.h"
#include "data/database/app_database.h"
#include "data/database/app_schema.h"
#include "data/database/figure_columns.h"
#include "data/database/schema_migration.h"
#include "expected_schema.h"
#include "log_capture.h"
#include "older_files.h"
#include "schema_readout.h"

namespace {

// Compared as whole lines, including SQLite's own error text, so a changed prefix or SQLite
// wording breaks the upgrade test.
const QString kItemMovementsSkipped = QStringLiteral(
    "[SchemaMigration] Skipping addColumn warehouse_id on item_movements: Already exists or error: duplicate column "
    "name: warehouse_id");
const QString kSyncQueueErrorSkipped = QStringLiteral(
    "[SchemaMigration] Skipping addColumn last_error on sync_queue: Already exists or error: duplicate column "
    "name: last_error");

// Takes the list by value, so sorting leaves the caller's list in its order.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Collects the first column of the result, one entry per row, in the order the query gives.
QVariantList column(SqliteConnection& c, const QString& sql) {
  QVariantList values;
  SqliteStatement statement = c.prepare(sql);
  while (statement.step()) values << statement.value(0);
  return values;
}

}  // namespace

class SchemaMigrationTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  int m_files = 0;

  // An older file at `version`, filled by `fill` (SQL run after the schema is written).
  QString olderFile(int version, const QString& fill = {}, const QStringList& leaveOut = {}) {
    // The running number keeps files of the same version apart, for example v19-4.sqlite and
    // v19-7.sqlite.
    const QString path = m_dir.filePath(QStringLiteral("v%1-%2.sqlite").arg(version).arg(++m_files));
    // Closed when the function returns, so the caller can open the path for the upgrade without a
    // second connection on it.
    SqliteConnection connection(path);
    // Entries of leaveOut are written as table.column, such as sales.is_quotation, and make a file
    // whose later upgrade step lacks a column it needs.
    older_files::build(connection, version, leaveOut);
    if (!fill.isEmpty()) connection.exec(fill);
    return path;
  }

 private slots:
  void upgradeReachesTheCurrentSchema_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("log");
    for (int version : {1, 11, 14, 17, 19, 20}) {
      // item_movements is created with warehouse_id one step before that column is added to the other tables, and
      // the sync queue with last_error long before that column is added to older queues.
      QTest::addRow("from %d", version) << version << QStringList{kItemMovementsSkipped, kSyncQueueErrorSkipped};
    }
    // From these versions no column is added twice, so the upgrade has to stay silent.
    for (int version : {23, 25, 27}) QTest::addRow("from %d", version) << version << QStringList();
  }

  void upgradeReachesTheCurrentSchema() {
    QFETCH(int, version);
    QFETCH(QStringList, log);
    const QString path = olderFile(version);
    // Starts after the older file is built and before it is opened, so it holds the lines of the
    // upgrade. Comparing the whole list also catches an unexpected warning.
    LogCapture capture;
    auto connection = AppDatabase::open(path);
    QCOMPARE(capture.lines(), log);
    QCOMPARE(userVersion(*connection), AppDatabase::kSchemaVersion);
    // SQLite keeps this setting per connection and not in the file, so it has to be checked on the
    // connection that open returned.
    QCOMPARE(connection->scalar(QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);
    for (const auto& [table, columns] : expectedTables()) {
      const QStringList actual = columnsOf(*connection, table);
      // Added columns stand at the end, except in the three tables that the rebuild puts in today's order.
      if (older_files::kRebuiltTables.contains(table)) {
        QCOMPARE(actual, columns);
      } else {
        QCOMPARE(sorted(actual), sorted(columns));
      }
    }
    const QStringList indexes = namesOf(*connection, QStringLiteral("index"));
    for (const QString& table : older_files::kSyncedTables) {
      QVERIFY2(indexes.contains(QStringLiteral("idx_%1_sync_id").arg(table)), qPrintable(table));
    }
    QVERIFY(indexes.contains(QStringLiteral("idx_data_cache_table")));
    QVERIFY(indexes.contains(QStringLiteral("idx_sync_queue_pending")));
    QVERIFY(indexes.contains(QString::fromLatin1(FigureColumns::kSalesIndex)));
    QVERIFY(indexes.contains(QString::fromLatin1(FigureColumns::kSaleLinesIndex)));
    QVERIFY(indexes.contains(QString::fromLatin1(FigureColumns::kSaleIdsIndex)));
    // The table names are joined into one text, so a leftover copy table shows up by its prefix
    // whichever table it was made for.
    QVERIFY(!namesOf(*connection, QStringLiteral("table")).join(u' ').contains(QStringLiteral("tmp_for_copy_")));
  }

  void duplicateSyncIdsKeepTheOldestRow() {
    // Products 1 and 2 share sync id 'a', so 2 goes and 1 stays. Products 3 and 5 have NULL, which
    // does not count as a duplicate, and 4 is alone with 'b'. That leaves 1, 3, 4, 5; of the two
    // persons with 'c', id 1 stays.
    const QString path = olderFile(14, QStringLiteral("INSERT INTO products (id, name, price, sync_id) VALUES "
                                                      "(1, 'p1', 1, 'a'), (2, 'p2', 1, 'a'), (3, 'p3', 1, NULL), "
                                                      "(4, 'p4', 1, 'b'), (5, 'p5', 1, NULL);"
                                                      "INSERT INTO persons (id, name, type, sync_id) VALUES "
                                                      "(1, 'x', 'customer', 'c'), (2, 'y', 'customer', 'c');"));
    auto connection = AppDatabase::open(path);
    QCOMPARE(column(*connection, QStringLiteral("SELECT id FROM products ORDER BY id;")), (QVariantList{1, 3, 4, 5}));
    QCOMPARE(column(*connection, QStringLiteral("SELECT id FROM persons;")), QVariantList{1});
    // Product 4 still holds 'b', so after the clean-up a second one must be refused.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError,
        connection->exec(QStringLiteral("INSERT INTO products (name, price, sync_id) VALUES ('p6', 1, 'b');")));
    // A missing sync id is stored as NULL, and SQLite's unique indexes treat NULLs as distinct, so
    // this row goes in beside products 3 and 5.
    connection->exec(QStringLiteral("INSERT INTO products (name, price) VALUES ('p7', 1);"));
  }

  // Below version 12 the sync id column is added without UNIQUE, which SQLite refuses in ALTER TABLE; the unique
  // indexes of the clean-up carry the rule.
  void syncIdOfAVeryOldFileIsUniqueThroughItsIndex() {
    const QString path =
        olderFile(11, QStringLiteral("INSERT INTO sales (date, total, items_count) VALUES (0, 1, 1);"));
    auto connection = AppDatabase::open(path);
    // The file holds a single sale, so the update needs no condition. It also proves that the
    // upgrade added the column, and it sets up the clash for the insert below.
    connection->exec(QStringLiteral("UPDATE sales SET sync_id = 's1';"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             connection->exec(QStringLiteral(
                                 "INSERT INTO sales (date, total, items_count, sync_id) VALUES (0, 1, 1, 's1');")));
  }

  void salesAreNumberedPerQuotationFlag() {
    // Sales 1, 3 and 5 are numbered 1, 2, 3, and quotations 2 and 4 are numbered 1, 2. Read in id
    // order that gives 1, 1, 2, 2, 3. The dates are all equal, so they cannot decide the order.
    const QString path = olderFile(19, QStringLiteral("INSERT INTO sales (id, date, total, items_count, is_quotation) "
                                                      "VALUES (1, 0, 5, 1, 0), (2, 0, 5, 1, 1), (3, 0, 5, 1, 0), "
                                                      "(4, 0, 5, 1, 1), (5, 0, 5, 1, 0);"));
    auto connection = AppDatabase::open(path);
    QCOMPARE(column(*connection, QStringLiteral("SELECT serial_number FROM sales ORDER BY id;")),
             (QVariantList{1, 1, 2, 2, 3}));
  }

  void existingCategoriesAreLeftAlone() {
    // The table already exists, in a shape of its own, before the upgrade runs. Its two equal rows
    // would clash with a unique rule on name and type, so both the rows and the absence of the
    // index are checked.
    const QString path = olderFile(17, QStringLiteral("CREATE TABLE categories (id INTEGER NOT NULL PRIMARY KEY "
                                                      "AUTOINCREMENT, name TEXT NOT NULL, type TEXT NOT NULL);"
                                                      "INSERT INTO categories (name, type) VALUES ('a', 'product'), "
                                                      "('a', 'product');"));
    auto connection = AppDatabase::open(path);
    QCOMPARE(connection->scalar(QStringLiteral("SELECT COUNT(*) FROM categories;")).toInt(), 2);
    QVERIFY(!namesOf(*connection, QStringLiteral("index")).contains(QStringLiteral("idx_categories_name_type")));
  }

  void rebuildKeepsRowsIndexesAndTriggers() {
    // SQLite drops a table's indexes and triggers together with the table, so a rebuild has to
    // create them again; hence the hand-made index and trigger. Rows that refer to other rows give
    // the foreign key check at the end something to examine.
    const QString path = olderFile(
        23, QStringLiteral(
                "INSERT INTO persons (id, name, type) VALUES (1, 'supplier', 'supplier');"
                "INSERT INTO products (id, name, price, barcode, supplier_id, sync_id, expiry_date) "
                "VALUES (1, 'tea', 2.5, '123', 1, 'p-1', 86400);"
                "INSERT INTO sales (id, date, total, items_count) VALUES (1, 0, 5, 1);"
                "INSERT INTO sale_items (id, sale_id, product_name, price, quantity, returned_quantity, warehouse_id) "
                "VALUES (1, 1, 'tea', 2.5, 2, 1, 'w');"
                "INSERT INTO purchases (id, date, total, items_count) VALUES (1, 0, 5, 1);"
                "INSERT INTO purchase_items (id, purchase_id, product_name, cost_price, barcode) "
                "VALUES (1, 1, 'tea', 2, '123');"
                "CREATE INDEX idx_sale_items_sale ON sale_items (sale_id);"
                "CREATE TRIGGER products_touch AFTER UPDATE ON products BEGIN SELECT 1; END;"));
    auto connection = AppDatabase::open(path);
    QCOMPARE(connection->select(QStringLiteral("SELECT name, price, barcode, supplier_id, sync_id, expiry_date "
                                               "FROM products;")),
             (QList<QVariantMap>{{{"name", "tea"},
                                  {"price", 2.5},
                                  {"barcode", "123"},
                                  {"supplier_id", 1},
                                  {"sync_id", "p-1"},
                                  {"expiry_date", 86400}}}));
    QCOMPARE(
        connection->select(QStringLiteral("SELECT sale_id, quantity, returned_quantity, warehouse_id "
                                          "FROM sale_items;")),
        (QList<QVariantMap>{{{"sale_id", 1}, {"quantity", 2.0}, {"returned_quantity", 1.0}, {"warehouse_id", "w"}}}));
    QCOMPARE(connection->scalar(QStringLiteral("SELECT barcode FROM purchase_items;")).toString(),
             QStringLiteral("123"));
    QVERIFY(namesOf(*connection, QStringLiteral("index")).contains(QStringLiteral("idx_sale_items_sale")));
    QCOMPARE(namesOf(*connection, QStringLiteral("trigger")), QStringList{"products_touch"});
    QCOMPARE(connection->select(QStringLiteral("PRAGMA foreign_key_check;")).size(), 0);
  }

  void failedRebuildIsLoggedAndTheUpgradeGoesOn() {
    const QString path =
        olderFile(23,
                  QStringLiteral("INSERT INTO sales (id, date, total, items_count) VALUES (1, 0, 5, 1);"
                                 "INSERT INTO sale_items (sale_id, product_name, price) "
                                 "VALUES (1, 'tea', 2);"),
                  {QStringLiteral("sale_items.unit")});
    // Read in a lambda called on the spot, so this connection is closed before the upgrade opens
    // the file.
    const QString purchaseItemsBefore = [&] {
      SqliteConnection c(path);
      return columnsOf(c, QStringLiteral("purchase_items")).join(u',');
    }();
    LogCapture capture;
    auto connection = AppDatabase::open(path);
    // Matches by prefix because the rest of the line carries the error's own text. Exactly one
    // warning is expected, as the failure ends the block.
    QCOMPARE(capture.linesStartingWith(QStringLiteral("[SchemaMigration] Warning in migration 24: ")).size(), 1);
    // The version moves on despite the failed rebuild, so a later start does not try it again.
    QCOMPARE(userVersion(*connection), AppDatabase::kSchemaVersion);
    // Products are rebuilt before the failure and keep today's column order. The index 1 relies on
    // products being the second entry of expectedTables.
    QCOMPARE(columnsOf(*connection, QStringLiteral("products")), expectedTables().at(1).second);
    // sale_items stays as it was, and the block stops before purchase_items.
    QVERIFY(!columnsOf(*connection, QStringLiteral("sale_items")).join(u',').contains(QStringLiteral("unit TEXT")));
    QCOMPARE(connection->scalar(QStringLiteral("SELECT product_name FROM sale_items;")).toString(),
             QStringLiteral("tea"));
    QCOMPARE(columnsOf(*connection, QStringLiteral("purchase_items")).join(u','), purchaseItemsBefore);
    QVERIFY(!namesOf(*connection, QStringLiteral("table")).join(u' ').contains(QStringLiteral("tmp_for_copy_")));
  }

  void failedUpgradeKeepsTheVersionAndFailsEveryStatement() {
    const QString path = olderFile(19, {}, {QStringLiteral("sales.is_quotation")});
    // The second start opens the same file again, and as the version was never raised, it runs
    // into the same error. Its message still names is_quotation, so the column added by the first
    // start does not stop the repeated steps.
    for (int start = 0; start < 2; ++start) {
      AppDatabase database(path);
      QStringList errors;
      // The query does not touch the table that broke the upgrade, yet both attempts must fail,
      // and with the same message. The failure is thus kept for the life of the database object.
      for (int i = 0; i < 2; ++i) {
        try {
          awaitTask(database.select(QStringLiteral("SELECT COUNT(*) FROM data_cache;")));
        } catch (const DatabaseError& error) {
          errors << error.message();
        }
      }
      QCOMPARE(errors.size(), 2);
      QVERIFY2(errors.first().contains(QStringLiteral("is_quotation")), qPrintable(errors.first()));
      QCOMPARE(errors.last(), errors.first());
    }
    // A plain connection reads the file as it is, without starting another upgrade.
    SqliteConnection connection(path);
    QCOMPARE(userVersion(connection), 19);
    // The steps before the failure stay applied.
    QVERIFY(columnsOf(connection, QStringLiteral("sales")).contains(QStringLiteral("serial_number INTEGER NULL")));
  }

  void rebuildWithForeignKeysOnSwitchesThemOffMeanwhile() {
    const QString path = m_dir.filePath(QStringLiteral("rebuild.sqlite"));
    auto connection = AppDatabase::open(path);
    connection->exec(
        QStringLiteral("INSERT INTO sales (id, date, total, items_count) VALUES (1, 0, 5, 1);"
                       "INSERT INTO sale_items (sale_id, product_name, price) VALUES (1, 'tea', 2);"));
    // Dropping a table that other rows refer to fails while foreign keys are on.
    SchemaMigration::rebuildTable(*connection, appSchemaTable(QStringLiteral("sales")));
    // The setting must be back on afterwards, and the sale must keep its id, or the sale item
    // would point at nothing.
    QCOMPARE(connection->scalar(QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);
    QCOMPARE(connection->scalar(QStringLiteral("SELECT COUNT(*) FROM sales;")).toInt(), 1);
    QCOMPARE(connection->select(QStringLiteral("PRAGMA foreign_key_check;")).size(), 0);

    // With expiry_date gone, the table lacks a column that the current schema has, which makes the
    // next rebuild fail.
    connection->exec(
        QStringLiteral("ALTER TABLE products DROP COLUMN expiry_date;"
                       "INSERT INTO products (name, price) VALUES ('tea', 2);"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             SchemaMigration::rebuildTable(*connection, appSchemaTable(QStringLiteral("products"))));
    // A failed rebuild has to clean up as well: foreign keys are on again, the original table
    // still has its row, and the copy table is gone.
    QCOMPARE(connection->scalar(QStringLiteral("PRAGMA foreign_keys;")).toInt(), 1);
    QCOMPARE(connection->scalar(QStringLiteral("SELECT COUNT(*) FROM products;")).toInt(), 1);
    QVERIFY(!namesOf(*connection, QStringLiteral("table")).contains(QStringLiteral("tmp_for_copy_products")));
  }
};

QTEST_GUILESS_MAIN(SchemaMigrationTest)
#include "tst_schema_migration.moc"
