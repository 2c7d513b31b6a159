/*
 * Runs the JSON backup service against a local store, a fake file chooser and a fake sharing
 * target, and checks what reaches the file, the cache and the upload queue. Before each test the
 * setup resets the store, empties the logs, signs in and freezes the clock, so file names and
 * timestamps are predictable. Restore tests write a file and point the chooser at it, then await
 * the restore and compare its result, where no value means full success and a text is the message
 * for the user. Most then read the cached tables and queued operations, since a restore has to
 * change both together or neither.
 */
#include <QSignalSpy>

#include "backup_fixture.h"
#include "core/clock.h"
#include "core/screen_presenter.h"
#include "services/backup/backup_json.h"
#include "store_documents.h"

namespace {

// Id of the signed-in store. The exported header and the seeded documents carry it, so restoring
// them counts as restoring the store's own backup.
const QString kStore = QStringLiteral("7b0e8a52-3c1d-4f6e-8a9b-0123456789ab");
// Only the beginning of the message: the reason follows it, so tests compare with startsWith or
// append the expected reason.
const QString kImportFailed = QStringLiteral("فشل استيراد الملف: ");
const QString kInvalidFile =
    QStringLiteral("الملف المحدد غير صالح. يرجى اختيار ملف نسخة احتياطية بصيغة JSON تم تصديره من Zelmora.");
const QString kDamagedData = QStringLiteral("بيانات النسخة الاحتياطية تالفة أو غير مكتملة.");

// Records the views it is asked to show.
struct ViewLog : ScreenPresenter {
  QStringList views;
  void push(const QString& view, const QVariantMap&) override { views << view; }
};

// Sorts by the text of the id, so lists can be compared whatever order the cache returns. Going
// through QVariant also gives numeric ids a text, where toString() on the JSON value would give an
// empty one. The order is textual: "10" comes before "9".
QList<QJsonObject> byId(QList<QJsonObject> documents) {
  std::ranges::sort(documents, {},
                    [](const QJsonObject& document) { return document.value("id").toVariant().toString(); });
  return documents;
}

}  // namespace

// Writing the JSON backup and restoring it: the file's layout, a round trip into a fresh store file with one upsert
// queued per record, tables that are missing or empty, documents no reader could read, files that are no backup,
// and the temporary files the exports leave behind (none).
class BackupRestoreTest : public QObject, public BackupFixture {
  Q_OBJECT

 private:
  ViewLog m_views;

  // The outer spaces and the "#" in the shop name are deliberate. The export trims the name for
  // its header and title, and the file name also has "_" in place of "#".
  void signIn() {
    account.signIn(BackendUser{kStore, "owner@shop.example", {}}, {{"id", kStore}, {"shop_name", " متجر #1 "}});
  }

  // Fills the cache only and queues no upload, so the tests that expect an empty queue can start
  // from a seeded store.
  void seedStore() {
    const auto tables = StoreDocuments::documents(kStore);
    for (auto it = tables.begin(); it != tables.end(); ++it) seed(it.key(), it.value());
  }

  // A backup file in the temporary folder that the user then chooses.
  QString chooseBackup(const QByteArray& text) {
    // An empty text is a valid argument: zero bytes written equals its size. If opening or writing
    // fails, the result is an empty path and the chooser keeps its former file. The file is closed
    // on return, so its bytes are on disk before a restore reads them.
    const QString path = QDir(sharing.picked.path()).filePath("chosen.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) return {};
    chooser.file = path;
    return path;
  }

  // Wraps the tables in the two members these tests need, leaving out the date, shop name and
  // store id that an export also writes. QJsonObject keeps its keys sorted, so the tables land in
  // the file alphabetically and not in the order written in a test.
  QString chooseBackupOf(const QJsonObject& data) {
    return chooseBackup(QJsonDocument(QJsonObject{{"version", "1.0"}, {"data", data}}).toJson());
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  // Qt Test calls this before each test function and before each row of a data-driven one.
  void init() {
    resetRepository();
    setUpBackup(&m_views);
    // The view log and the fakes live as long as the test object, so whatever an earlier test
    // recorded or switched on has to be undone here by hand.
    m_views.views.clear();
    sharing.titles.clear();
    sharing.opened.clear();
    sharing.cancel = false;
    chooser.fails = false;
    for (const QString& name : sharedFiles()) QFile::remove(QDir(sharing.picked.path()).filePath(name));
    signIn();
    // The export writes this moment into "exported_at" and its milliseconds since the epoch into
    // the file name.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));
  }
  // Runs after a failed test too, so the frozen clock does not outlast the test that used it.
  void cleanup() { Clock::reset(); }

  void exportThenRestoreIntoAFreshStore() {
    seedStore();
    QCOMPARE(awaitTask(backup->exportFullDatabaseJson()), std::nullopt);

    const QString name = QStringLiteral("نسخة_احتياطية_متجر _1_%1.json").arg(Clock::nowUtc().toMSecsSinceEpoch());
    QCOMPARE(sharedFiles(), QStringList{name});
    QCOMPARE(sharing.titles, QStringList{"نسخة احتياطية لقاعدة بيانات متجر متجر #1"});
    QCOMPARE(sharing.opened, QStringList{sharing.picked.path()});
    QCOMPARE(temporaryFiles(), QStringList());
    QFile file(QDir(sharing.picked.path()).filePath(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Compared as raw text because parsing would lose the layout. The members stand in a fixed
    // order with two-space indentation, whereas QJsonDocument would sort them and put "data"
    // first.
    QVERIFY(
        text.startsWith("{\n  \"version\": \"1.0\",\n  \"exported_at\": \"2024-03-05T14:07:09.120\",\n"
                        "  \"shop_name\": \"متجر #1\",\n  \"user_id\": \"" +
                        kStore.toUtf8() + "\",\n  \"data\": {\n    \"products\": [\n"));
    // Checks presence and order at once: indexOf gives -1 for a missing table, which is not
    // greater than the last position. The line break, exactly four spaces and the quote match only
    // members directly inside "data", not keys nested deeper.
    qsizetype at = 0;
    for (const QString& table : backupTables()) {
      const qsizetype next = text.indexOf("\n    \"" + table.toUtf8() + "\": [");
      QVERIFY2(next > at || (table == "products" && next >= 0), qPrintable(table));
      at = next;
    }

    // Another file, another store: the documents come back as they were, each queued once for upload.
    TemporaryStore fresh;
    // Writes into the fresh store but shares the signed-in account, so the file's store is the
    // current one and the ids stay as they were.
    BackupService restorer(*fresh.service, *repo, *auth, nullptr, nullptr,
                           BackupPlatform{&chooser, &sharing, nullptr, temporary.path()});
    chooser.file = file.fileName();
    QCOMPARE(awaitTask(restorer.restoreFromBackup()), std::nullopt);

    const auto seeded = StoreDocuments::documents(kStore);
    QList<QueuedOperation> expected;
    for (const QString& table : backupTables()) {
      QCOMPARE(byId(awaitTask(fresh.service->getAllCachedRecords(table))), byId(seeded.value(table)));
      for (const QJsonObject& document : seeded.value(table))
        expected.append(queuedOp(table, "upsert", document.value("id").toVariant().toString(), document));
    }
    // The queue holds each payload as JSON text. Parsing it back makes the comparison independent
    // of formatting.
    QList<QueuedOperation> operations;
    for (const SyncQueueData& row : awaitTask(fresh.service->getPendingOperations()))
      operations.append(
          {row.targetTable, row.operation, row.recordId, QJsonDocument::fromJson(row.payload.toUtf8()).object()});
    QCOMPARE(texts(operations), texts(expected));
    // The product's upsert carries its stock, so the backend takes the backup's figure.
    QCOMPARE(ofTable(operations, "products").value(0).payload.value("stock").toDouble(), 10.0);
  }

  void twoExportsInOneSecondAreTwoFiles() {
    seedStore();
    QCOMPARE(awaitTask(backup->exportFullDatabaseJson()), std::nullopt);
    // The clock stands still, so without this step both file names would carry the same number and
    // there would be one file.
    Clock::advance(1);
    QCOMPARE(awaitTask(backup->exportFullDatabaseJson()), std::nullopt);
    QCOMPARE(sharedFiles().size(), 2);
  }

  void tablesMissingOrEmptyInTheBackup() {
    seedStore();
    const QList<QJsonObject> products = cachedTable("products");
    // Four cases in one file: "sales" is an empty list and empties the cached table, "products" is
    // absent and stays, "notes" is not a table of the store and is ignored, and "persons" is not a
    // list and leaves its two records alone. None of them counts as damage, and emptying a table
    // queues no deletions.
    chooseBackupOf({{"sales", QJsonArray{}}, {"notes", QJsonArray{QJsonObject{{"id", "n1"}}}}, {"persons", "none"}});
    QCOMPARE(awaitTask(backup->restoreFromBackup()), std::nullopt);
    QVERIFY(cachedTable("sales").isEmpty());
    QCOMPARE(cachedTable("products"), products);
    QCOMPARE(cachedTable("persons").size(), 2);
    QVERIFY(cachedTable("notes").isEmpty());
    QCOMPARE(queued().size(), 0);
  }

  // Operations queued before the restore keep their place; the restore's come after them.
  void restoreQueuesAfterWhatWasQueued() {
    // Unlike seeding, going through the repository queues an upload. The backup does not hold c9,
    // yet its operation must survive the restore.
    awaitTask(repo->upsertCategory(CategoryModel::fromMap({{"id", "c9"}, {"name", "ألبان"}})));
    chooseBackupOf({{"categories", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "خضار"}}}}});
    QCOMPARE(awaitTask(backup->restoreFromBackup()), std::nullopt);
    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 2);
    QCOMPARE(operations[0].recordId, QStringLiteral("c9"));
    QCOMPARE(operations[1].text(), queuedOp("categories", "upsert", "c1", {{"id", "c1"}, {"name", "خضار"}}).text());
  }

  void progressWalksThroughEveryMember() {
    chooseBackupOf({{"products", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "شاي"}}}},
                    {"sales", QJsonArray{}},
                    {"notes", QJsonArray{}}});
    RestoreProgress* progress = backup->restoreProgress();
    QList<QPair<QString, double>> steps;
    // Connected before the restore starts, so the first step is recorded too.
    connect(progress, &RestoreProgress::changed, this, [&] {
      steps.append({progress->statusText(), progress->value()});
    });
    QSignalSpy dialog(progress, &RestoreProgress::dialogOpenChanged);
    QCOMPARE(awaitTask(backup->restoreFromBackup()), std::nullopt);

    // Each finished member, even an empty or unknown one, adds an equal share of 0.7 to a base of
    // 0.2. With three members that gives about 0.433, 0.667 and 0.9. The text changes before a
    // member is imported and the value after it, so each name appears twice, first with the value
    // reached so far. The file lists "notes" first, but the store's own tables are walked before
    // it.
    const QList<QPair<QString, double>> expected{{"جاري فحص النسخة...", 0.1},
                                                 {"جاري استيراد جدول \"products\"...", 0.1},
                                                 {"جاري استيراد جدول \"products\"...", 0.2 + 0.7 / 3},
                                                 {"جاري استيراد جدول \"sales\"...", 0.2 + 0.7 / 3},
                                                 {"جاري استيراد جدول \"sales\"...", 0.2 + 0.7 * 2 / 3},
                                                 {"جاري استيراد جدول \"notes\"...", 0.2 + 0.7 * 2 / 3},
                                                 {"جاري استيراد جدول \"notes\"...", 0.9},
                                                 {"اكتملت الاستعادة بنجاح!", 1.0}};
    QCOMPARE(steps.size(), expected.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
      QCOMPARE(steps[i].first, expected[i].first);
      // The values are sums of fractions, so they are compared with a relative tolerance. That
      // works because no expected value is zero.
      QVERIFY2(qFuzzyCompare(steps[i].second, expected[i].second), qPrintable(QString::number(i)));
    }
    // One signal for opening and one for closing.
    QCOMPARE(dialog.size(), 2);
    QVERIFY(!progress->dialogOpen());
    QCOMPARE(m_views.views, QStringList{"RestoreProgressDialog"});
  }

  // One document of each fault: the rest is restored, the readers of the tables still work, and the result says
  // how many were left out.
  void unreadableDocumentsAreSkippedAndCounted() {
    // The sound record from which the faulty ones are copied. Each copy differs by a single fault,
    // and those that keep an id get one of their own, so no fault hides another.
    const QJsonObject sale{{"id", "s1"}, {"date", "2024-03-05T10:00:00.000"}, {"total", 10}, {"is_quotation", false}};
    QJsonObject flagAsText = sale;
    flagAsText.insert("id", "s2");
    flagAsText.insert("is_deleted", "yes");
    QJsonObject emptyDate = sale;
    emptyDate.insert("id", "s3");
    emptyDate.insert("date", "");
    QJsonObject noId = sale;
    noId.remove("id");
    // Readable on the device, but not of the type of the backend's column, which would refuse them for good.
    QJsonObject totalAsText = sale;
    totalAsText.insert("id", "s4");
    totalAsText.insert("total", "كثير");
    QJsonObject countAsFraction = sale;
    countAsFraction.insert("id", "s5");
    countAsFraction.insert("items_count", 1.5);
    // The price is a number written as text. It is accepted and kept exactly as it stands, unlike
    // the total above, whose text is no number.
    const QJsonObject tea{{"id", "p1"}, {"name", "شاي"}, {"stock", 4}, {"price", "5.5"}};
    const QJsonObject stockAsObject{{"id", "p2"}, {"name", "سكر"}, {"stock", QJsonObject{{"box", 3}}}};
    chooseBackupOf({{"sales", QJsonArray{sale, flagAsText, emptyDate, noId, 42, totalAsText, countAsFraction}},
                    {"products", QJsonArray{tea, stockAsObject}},
                    {"persons", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "منى"}, {"type", "customer"}},
                                           QJsonObject{{"id", "c2"}, {"name", "هالة"}, {"is_deleted", "نعم"}}}}});

    // Six of the seven sales are left out, plus one product and one person, which makes 8. One
    // record of each table remains, hence the three queued operations.
    QCOMPARE(awaitTask(backup->restoreFromBackup()),
             QString("تمت استعادة النسخة الاحتياطية، لكن تم تخطي سجلات تالفة تعذرت قراءتها (عددها: 8)."));
    QCOMPARE(cachedTable("products"), QList<QJsonObject>{tea});
    QCOMPARE(cachedTable("sales"), QList<QJsonObject>{sale});
    QCOMPARE(awaitTask(repo->getSales()).size(), 1);
    QCOMPARE(awaitTask(repo->getPersons(QStringLiteral("customer"))).size(), 1);
    QCOMPARE(queued().size(), 3);
  }

  void filesThatAreNoBackupChangeNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("نسخة") << kImportFailed;
    QTest::newRow("empty file") << QByteArray() << kImportFailed;
    // The syntax around it is sound JSON, but the bytes FF and FE cannot occur in UTF-8, so the
    // file has to fail on its encoding.
    QTest::newRow("not UTF-8") << QByteArray("{\"data\": {\"sales\": [\"\xff\xfe\"]}}") << kImportFailed;
    QTest::newRow("array") << QByteArray("[{\"data\": {}}]") << kInvalidFile;
    QTest::newRow("no data") << QByteArray("{\"version\": \"1.0\"}") << kInvalidFile;
    // "data" is present but of the wrong type, which gets a different message from a file that
    // lacks it.
    QTest::newRow("data not an object") << QByteArray("{\"data\": [{\"id\": \"p1\"}]}") << kDamagedData;
  }

  void filesThatAreNoBackupChangeNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    seedStore();
    chooseBackup(text);
    const std::optional<QString> result = awaitTask(backup->restoreFromBackup());
    // QVERIFY returns from the test on failure, so the result is not dereferenced when it is
    // empty.
    QVERIFY(result);
    QVERIFY2(result->startsWith(message), qPrintable(*result));
    // The bare prefix is not enough: a reason has to follow it.
    if (message == kImportFailed) QVERIFY(result->size() > message.size());
    QCOMPARE(cachedTable("products").size(), 2);
    QCOMPARE(queued().size(), 0);
    // A refused file must not bring up the progress dialog.
    QVERIFY(m_views.views.isEmpty());
  }

  void veryLargeFileIsRefusedUnread() {
    seedStore();
    const QString path = chooseBackup({});
    QFile file(path);
    // Extends the empty file to one byte over the limit without writing a gigabyte from memory.
    // The message rounds the size up, so 1024 MB and one byte reads as 1025; rounding down would
    // show a size equal to the limit it exceeds.
    QVERIFY(file.resize(BackupService::kMaxBackupBytes + 1));
    QCOMPARE(
        awaitTask(backup->restoreFromBackup()),
        kImportFailed + "حجم الملف (1025 ميغابايت) أكبر من الحد المسموح به لملف النسخة الاحتياطية (1024 ميغابايت).");
    QCOMPARE(cachedTable("products").size(), 2);
    QVERIFY(m_views.views.isEmpty());
  }

  void fileChoice() {
    chooser.file.clear();
    QCOMPARE(awaitTask(backup->restoreFromBackup()), QString("تم إلغاء العملية"));
    QCOMPARE(chooser.titles.last(), QString("اختر ملف النسخة الاحتياطية"));
    // The chosen file is still empty here, so this also shows that a dialog that failed is not
    // reported as a cancellation.
    chooser.fails = true;
    QCOMPARE(awaitTask(backup->restoreFromBackup()), QString("تعذر فتح نافذة اختيار الملفات"));
    QVERIFY(m_views.views.isEmpty());
  }

  // A backup of this store keeps its ids; a document without "user_id" stays without it.
  void backupOfThisStoreKeepsItsIds() {
    chooseBackupOf({{"persons", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "منى"}, {"user_id", kStore}},
                                           QJsonObject{{"id", "c2"}, {"name", "هالة"}}}}});
    QCOMPARE(awaitTask(backup->restoreFromBackup()), std::nullopt);
    QCOMPARE(byId(cachedTable("persons")), (QList<QJsonObject>{{{"id", "c1"}, {"name", "منى"}, {"user_id", kStore}},
                                                               {{"id", "c2"}, {"name", "هالة"}}}));
  }

  // Records the store holds in a newer version than the backup's are counted and asked about before anything is
  // written: older, undated and unknown records do not count; "no" leaves the store as it was.
  void restoreAsksBeforeReplacingNewerRecords() {
    const auto person = [](const char* id, const char* name, const char* updatedAt) {
      QJsonObject record{{"id", id}, {"name", name}, {"user_id", kStore}};
      // An empty date leaves the member out altogether, which makes the record undated.
      if (*updatedAt) record.insert("updated_at", updatedAt);
      return record;
    };
    // Only c1 counts: the store has it from 4 March and the backup from 1 March. The store's c2 is
    // from February and so older, c3 has no date here, and c4 exists only in the backup.
    const QList<QJsonObject> current{person("c1", "منى", "2024-03-04T10:00:00.000"),
                                     person("c2", "هالة", "2024-02-01T10:00:00.000"), person("c3", "سعاد", "")};
    seed("persons", current);
    chooseBackupOf({{"persons", QJsonArray{person("c1", "منى القديمة", "2024-03-01T09:00:00.000"),
                                           person("c2", "هالة", "2024-03-01T09:00:00.000"),
                                           person("c3", "سعاد", "2024-03-01T09:00:00.000"),
                                           person("c4", "نادية", "2024-03-01T09:00:00.000")}}});
    QList<int> asked;
    // Builds the question callback: it notes the count it was asked about and gives the fixed
    // answer. The captures of a coroutine lambda live in the closure, not in the coroutine's
    // frame, so a wait added before their last use would require the closure to outlive it.
    const auto answer = [&asked](bool goOn) {
      return [&asked, goOn](int newer) -> QCoro::Task<bool> {
        asked << newer;
        co_return goOn;
      };
    };

    QCOMPARE(awaitTask(backup->restoreFromBackup(answer(false))), BackupService::kCancelled);
    QCOMPARE(asked, QList<int>{1});
    // The list is already in id order, so only the cached side needs sorting.
    QCOMPARE(byId(cachedTable("persons")), current);
    QVERIFY(queued().isEmpty());

    QCOMPARE(awaitTask(backup->restoreFromBackup(answer(true))), std::nullopt);
    // The refusal changed nothing, so the second attempt finds the same single newer record and
    // asks again.
    QCOMPARE(asked, (QList<int>{1, 1}));
    QCOMPARE(cachedTable("persons").size(), 4);
    // Agreeing restores the whole backup, including the record that is older than the store's.
    QCOMPARE(queued().size(), 4);
  }

  void exportsLeaveNoTemporaryFile() {
    seedStore();
    // Cancelling comes after the export has been asked for, so both kinds of export have to clean
    // up on this path as well.
    sharing.cancel = true;
    QCOMPARE(awaitTask(backup->exportFullDatabaseJson()), QString("تم إلغاء العملية"));
    QCOMPARE(awaitTask(backup->exportFullStoreDataToExcel()), QString("تم إلغاء العملية"));
    QCOMPARE(temporaryFiles(), QStringList());
    QVERIFY(sharedFiles().isEmpty());

    // A folder that is gone by the time the file is copied: the error reaches the caller, and the temporary file
    // still goes.
    sharing.cancel = false;
    const QString away = sharing.picked.path() + "-away";
    QVERIFY(QDir().rename(sharing.picked.path(), away));
    const std::optional<QString> failed = awaitTask(backup->exportFullDatabaseJson());
    // Moved back before the result is checked: a failing check would leave the test at once, and
    // the later tests need the folder in its place.
    QVERIFY(QDir().rename(away, sharing.picked.path()));
    QVERIFY(failed && failed->startsWith("تعذر حفظ الملف"));
    QCOMPARE(temporaryFiles(), QStringList());

    // What a crash left behind goes when the user signs out; other files stay.
    for (const QString& name : {QStringLiteral("نسخة_احتياطية_متجر_1.json"), QStringLiteral("أرشيف_متجر_2024-3-5.xlsx"),
                                QStringLiteral("workbook-Ab12Cd.xlsx"), QStringLiteral("other.json")}) {
      // Opening for writing creates the file, and the end of each pass closes it, so none is held
      // open when the sign-out removes them. "other.json" shows that the extension alone does not
      // mark a file for removal.
      QFile leftover(QDir(temporary.path()).filePath(name));
      QVERIFY(leftover.open(QIODevice::WriteOnly));
    }
    account.signOut();
    QCOMPARE(temporaryFiles(), QStringList{"other.json"});
  }
};

QTEST_MAIN(BackupRestoreTest)
#include "tst_backup_restore.moc"
