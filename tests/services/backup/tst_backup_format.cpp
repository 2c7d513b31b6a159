/*
 * Pins the text of a backup file character by character and the names given to backup and archive
 * files. The encoder gets a header of three texts and a list of tables with their records; its
 * output is compared both as raw lines and after being parsed again by Qt. The naming tests follow
 * a profile to a shop name and from there to a form fit for a file name, one table row at a time.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "services/backup/backup_json.h"
#include "services/backup/backup_names.h"

// The backup file's text as the format lays it out, and the names the files are given.
class BackupFormatTest : public QObject {
  Q_OBJECT

 private slots:
  void backupTextFollowsTheLayout() {
    // The record gathers the difficult values: quotes, a backslash, control characters, empty
    // containers, nesting and a very large number. The stock is given as the integer 12 and
    // expected as 12.0, while factor 6 stays 6, so the decimal point depends on the field and not
    // on the C++ type.
    const QJsonObject product{{"id", "p1"},
                              {"name", "شاي \"أخضر\"\\"},
                              {"price", 5.0},
                              {"cost_price", 2.75},
                              {"stock", 12},
                              {"barcode", QJsonValue::Null},
                              {"is_deleted", false},
                              {"tags", QJsonArray{}},
                              {"extra", QJsonObject{}},
                              {"notes", "سطر\nوسطر\t\u0001"},
                              {"units", QJsonArray{QJsonObject{{"factor", 6}}, 1e21, -0.5}}};
    // Tables are written in the order of this list, products before categories, while the keys
    // inside a record come out sorted, as QJsonObject holds them. A table without records becomes
    // [].
    const QByteArray text =
        encodeBackup({"2024-03-05T14:07:09.120", "متجر الأمل", "u-1"}, {{"products", {product}}, {"categories", {}}});
    // One line per member and element, as the file holds them.
    const QStringList expected{"{",
                               "  \"version\": \"1.0\",",
                               "  \"exported_at\": \"2024-03-05T14:07:09.120\",",
                               "  \"shop_name\": \"متجر الأمل\",",
                               "  \"user_id\": \"u-1\",",
                               "  \"data\": {",
                               "    \"products\": [",
                               "      {",
                               "        \"barcode\": null,",
                               "        \"cost_price\": 2.75,",
                               "        \"extra\": {},",
                               "        \"id\": \"p1\",",
                               "        \"is_deleted\": false,",
                               "        \"name\": \"شاي \\\"أخضر\\\"\\\\\",",
                               "        \"notes\": \"سطر\\nوسطر\\t\\u0001\",",
                               "        \"price\": 5.0,",
                               "        \"stock\": 12.0,",
                               "        \"tags\": [],",
                               "        \"units\": [",
                               "          {",
                               "            \"factor\": 6",
                               "          },",
                               "          1e+21,",
                               "          -0.5",
                               "        ]",
                               "      }",
                               "    ],",
                               "    \"categories\": []",
                               "  }",
                               "}"};
    // Comparing line by line makes a failure point at the first differing line. The last line is
    // the closing brace, so no line break may follow it.
    QCOMPARE(QString::fromUtf8(text).split(u'\n'), expected);
  }

  // Records read back from the file are the records written; amounts keep their decimal point, counts have none.
  void recordsReadBackUnchanged() {
    QList<QJsonObject> records;
    // Adding 0.25 gives values a double holds exactly, so the records can be compared for equality
    // after the trip.
    for (int i = 0; i < 4500; ++i)
      records.append({{"id", QString::number(i)}, {"amount", i + 0.25}, {"serial_number", i}, {"total", double(i)}});
    const QByteArray text = encodeBackup({}, {{"sales", records}});
    const QJsonObject data = QJsonDocument::fromJson(text).object().value("data").toObject();
    const QJsonArray sales = data.value("sales").toArray();
    QCOMPARE(sales.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i) QCOMPARE(sales.at(i).toObject(), records.at(i));
    // "total" sorts last in the record and so is followed by a line break, whereas "serial_number"
    // is followed by a comma.
    QVERIFY(text.contains("\"total\": 4499.0\n"));
    QVERIFY(text.contains("\"serial_number\": 4499,"));
  }

  // Without tables the data object stays on one line as {}, and empty header texts are still
  // written.
  void noTablesIsAnEmptyObject() {
    QCOMPARE(encodeBackup({"t", "", ""}, {}),
             QByteArray("{\n  \"version\": \"1.0\",\n  \"exported_at\": \"t\",\n  \"shop_name\": \"\",\n  \"user_id\": "
                        "\"\",\n  \"data\": {}\n}"));
  }

  // JSON has no notation for NaN, so the encoder must throw rather than write a file that could
  // not be read back.
  void numberWithoutJsonFormIsRefused() {
    QVERIFY_THROWS_EXCEPTION(std::exception, encodeBackup({}, {{"products", {{{"price", qQNaN()}}}}}));
  }

  void shopNames_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("fileName");
    // A missing name and a null both give the fallback name.
    QTest::newRow("no name") << QJsonObject{} << "Zelmora"
                             << "Zelmora";
    QTest::newRow("null") << QJsonObject{{"shop_name", QJsonValue::Null}} << "Zelmora"
                          << "Zelmora";
    // An empty text counts as a name and is not replaced by the fallback.
    QTest::newRow("empty") << QJsonObject{{"shop_name", ""}} << ""
                           << "";
    // White space goes from the ends only; the space between the words stays, even in the file
    // name.
    QTest::newRow("trimmed") << QJsonObject{{"shop_name", "  بقالة السلام \n"}} << "بقالة السلام"
                             << "بقالة السلام";
    QTest::newRow("number sign") << QJsonObject{{"shop_name", "متجر #1 للأدوات"}} << "متجر #1 للأدوات"
                                 << "متجر _1 للأدوات";
    // Each replaced character gives its own underscore: the colon, the star, the question mark and
    // the accented letter make four, and the one already there makes five before "ok". Arabic
    // letters are kept, accented Latin ones are not.
    QTest::newRow("path and symbols") << QJsonObject{{"shop_name", "A/B\\C:*?é_ok"}} << "A/B\\C:*?é_ok"
                                      << "A_B_C_____ok";
    QTest::newRow("guillemets") << QJsonObject{{"shop_name", "«سوق»"}} << "«سوق»"
                                << "_سوق_";
    // A number in the profile is turned into text instead of being treated as missing.
    QTest::newRow("number value") << QJsonObject{{"shop_name", 42}} << "42"
                                  << "42";
  }

  void shopNames() {
    QFETCH(QJsonObject, profile);
    QFETCH(QString, shopName);
    QFETCH(QString, fileName);
    QCOMPARE(BackupNames::shopName(profile), shopName);
    // Starts from the expected name, not from the result above, so each step is checked by itself.
    QCOMPARE(BackupNames::fileShopName(shopName), fileName);
  }

  // Both functions clean the shop name themselves, turning "#" into an underscore. The number in
  // the backup name is used as it is, and the archive date has no leading zeros: 5 March gives
  // 2024-3-5.
  void fileNames() {
    QCOMPARE(BackupNames::backupFileName("متجر #1", 1709647629120),
             QString("نسخة_احتياطية_متجر _1_1709647629120.json"));
    QCOMPARE(BackupNames::archiveFileName("متجر #1", QDate(2024, 3, 5)), QString("أرشيف_متجر _1_2024-3-5.xlsx"));
    QCOMPARE(BackupNames::archiveFileName("Zelmora", QDate(2024, 11, 25)), QString("أرشيف_Zelmora_2024-11-25.xlsx"));
  }
};

QTEST_GUILESS_MAIN(BackupFormatTest)
#include "tst_backup_format.moc"
