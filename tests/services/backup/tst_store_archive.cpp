#include "backup_fixture.h"
#include "core/clock.h"
#include "core/utils/formatters.h"
#include "store_documents.h"
#include "xlsx_probe.h"

namespace {

// Serves both as the signed-in user's id and as the store the documents are made for.
const QString kStore = QStringLiteral("7b0e8a52-3c1d-4f6e-8a9b-0123456789ab");

// Expected dates go through the application's own formatter, so the tests do not pin its format.
// The parse result is dereferenced unchecked, so the text must be a valid date.
QString shown(const char* isoDate) {
  return SmartFormatter::formatDateTime(*DateTime::parse(QString::fromLatin1(isoDate)));
}

// The sheet's row whose first cell is `first`; empty when none.
QVariantList rowOf(const XlsxProbe::Sheet& sheet, const QVariant& first) {
  // The first match wins, so the value looked up should be unique in its column. On the empty list
  // the callers' mid and value give empty results, and the comparison fails without an index out
  // of range.
  for (const QVariantList& row : sheet.rows)
    if (!row.isEmpty() && row.first() == first) return row;
  return {};
}

}  // namespace

// The spreadsheet archive, read back by unzipping the workbook: six right-to-left sheets in order with their
// headers, one row per live record with texts as texts and amounts as numbers, and one file per day.
class StoreArchiveTest : public QObject, public BackupFixture {
  Q_OBJECT

 private:
  // The folder is looked at on each call, so this is meaningful only after an export; with several
  // files it gives the first.
  QString archivePath() const { return QDir(sharing.picked.path()).filePath(sharedFiles().value(0)); }

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    setUpBackup();
    // The picked folder lasts longer than one test; files left from the one before would show up
    // in sharedFiles.
    for (const QString& name : sharedFiles()) QFile::remove(QDir(sharing.picked.path()).filePath(name));
    sharing.titles.clear();
    account.signIn(BackendUser{kStore, {}, {}}, {{"id", kStore}, {"shop_name", "متجر #1"}});
    // The date decides the file's name, 2024-3-5, without leading zeros.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));
    const auto tables = StoreDocuments::documents(kStore);
    for (auto it = tables.begin(); it != tables.end(); ++it) seed(it.key(), it.value());
  }
  // The fixed time is global and would otherwise stay in force after the test.
  void cleanup() { Clock::reset(); }

  void sixSheetsWithTheirRows() {
    // Three cases beside the seeded sales: r1 is marked as both return and quotation, q1 is a
    // quotation whose customer id matches nobody, and w1 is a partly paid sale without a customer.
    seed("sales", {{{"id", "r1"},
                    {"serial_number", 3},
                    {"date", "2024-03-05T12:00:00.000"},
                    {"total", 5.5},
                    {"amount_paid", 5.5},
                    {"customer_id", StoreDocuments::kCustomer},
                    {"is_return", true},
                    {"is_quotation", true}},
                   {{"id", "q1"},
                    {"serial_number", 4},
                    {"date", "2024-03-05T12:30:00.000"},
                    {"total", 99},
                    {"is_quotation", true},
                    {"payment_type", "credit"},
                    {"customer_id", "gone"}},
                   {{"id", "w1"},
                    {"serial_number", 5},
                    {"date", "2024-03-05T13:00:00.000"},
                    {"total", 40},
                    {"discount", 2.5},
                    {"amount_paid", 15},
                    {"payment_type", "partial"},
                    {"created_by_name", "علي"}}});
    // Has neither supplier nor payment type, so the row shows the defaults for both.
    seed("purchases", {{{"id", "pr1"},
                        {"reference_number", "INV-77"},
                        {"date", "2024-03-05T09:00:00.000"},
                        {"total", 60},
                        {"amount_paid", 60},
                        {"is_return", true}}});
    // Marked as deleted, so it must not add a row to the vault sheet.
    seed("vault_transactions", {{{"id", "v9"},
                                 {"title", "سحب"},
                                 {"amount", -20},
                                 {"type", "withdrawal"},
                                 {"date", "2024-03-05T15:00:00.000"},
                                 {"is_deleted", true}}});
    QCOMPARE(awaitTask(backup->exportFullStoreDataToExcel()), std::nullopt);
    // The `#` of the shop's name becomes `_` in the file name, while the title below keeps it.
    QCOMPARE(sharedFiles(), QStringList{"أرشيف_متجر _1_2024-3-5.xlsx"});
    QCOMPARE(sharing.titles, QStringList{"أرشيف بيانات متجر متجر #1 الشامل"});
    // The export must leave no working file behind.
    QCOMPARE(temporaryFiles(), QStringList());

    const XlsxProbe workbook(archivePath());
    QVERIFY(workbook.valid);
    QCOMPARE(workbook.names(), (QStringList{"المنتجات والمخزون", "فواتير المبيعات", "فواتير المشتريات", "دليل العملاء",
                                            "دليل الموردين", "حركة الخزينة والمصروفات"}));
    for (const XlsxProbe::Sheet& sheet : workbook.sheets) QVERIFY2(sheet.rightToLeft, qPrintable(sheet.name));
    // The order follows the names compared above; that comparison returns on a mismatch, so the
    // six sheets exist here.
    const auto& [products, sales, purchases, customers, suppliers, vault] =
        std::tie(workbook.sheets[0], workbook.sheets[1], workbook.sheets[2], workbook.sheets[3], workbook.sheets[4],
                 workbook.sheets[5]);

    QCOMPARE(products.rows.value(0), (QVariantList{"اسم المنتج", "التصنيف", "سعر الشراء (التكلفة)", "سعر البيع",
                                                   "الكمية المتوفرة", "الوحدة", "الباركود"}));
    // The deleted product is not in the repository's list.
    QCOMPARE(products.rows.mid(1), (QList<QVariantList>{{"شاي", "مشروبات", 3.0, 5.5, 10.0, "علبة", "6221234567890"}}));

    QCOMPARE(sales.rows.value(0),
             (QVariantList{"رقم الفاتورة", "التاريخ والوقت", "نوع المعاملة", "اسم العميل", "طريقة الدفع",
                           "إجمالي الفاتورة", "الخصم", "المدفوع", "المتبقي", "المسؤول / الكاشير"}));
    // The header and the sales 1, 3, 4 and 5.
    QCOMPARE(sales.rows.size(), 5);
    QCOMPARE(rowOf(sales, "1"), (QVariantList{"1", shown("2024-03-05T10:00:00.000"), "بيع", "أحمد علي", "cash", 11.0,
                                              0.0, 11.0, 0.0, "سارة"}));
    // The return mark takes precedence over the quotation mark.
    QCOMPARE(rowOf(sales, "3").mid(2, 2), (QVariantList{"مرتجع", "أحمد علي"}));
    QCOMPARE(rowOf(sales, "4").mid(2, 3), (QVariantList{"عرض سعر", "عميل نقدي", "credit"}));
    // Remaining is total less paid, 40 - 15 = 25; the discount of 2.5 is listed but not taken off
    // again.
    QCOMPARE(rowOf(sales, "5"), (QVariantList{"5", shown("2024-03-05T13:00:00.000"), "بيع", "عميل نقدي", "partial",
                                              40.0, 2.5, 15.0, 25.0, "علي"}));
    QVERIFY(rowOf(sales, "2").isEmpty());

    QCOMPARE(purchases.rows.value(0), (QVariantList{"رقم الفاتورة", "التاريخ والوقت", "المورد", "طريقة الدفع",
                                                    "إجمالي الفاتورة", "المدفوع", "المتبقي", "نوع الفاتورة"}));
    QCOMPARE(purchases.rows.size(), 3);
    // The first eight characters of the id stand in the number column here, whereas the purchase
    // below shows its reference number.
    QCOMPARE(rowOf(purchases, StoreDocuments::kPurchase.left(8)),
             (QVariantList{StoreDocuments::kPurchase.left(8), shown("2024-03-04T09:30:00.000"), "شركة النور", "partial",
                           300.0, 100.0, 200.0, "شراء"}));
    QCOMPARE(rowOf(purchases, "INV-77").mid(2), (QVariantList{"مورد عام", "cash", 60.0, 60.0, 0.0, "مرتجع"}));

    QCOMPARE(customers.rows,
             (QList<QVariantList>{{"اسم العميل", "رقم الهاتف", "العنوان", "الرصيد الافتتاحي", "الرصيد الحالي المستحق"},
                                  {"أحمد علي", "01001234567", "القاهرة", 50.0, 150.5}}));
    // An absent address is an empty text.
    QCOMPARE(suppliers.rows, (QList<QVariantList>{{"اسم المورد", "رقم الهاتف", "العنوان", "الرصيد الحالي المستحق له"},
                                                  {"شركة النور", "0223456789", "", 300.0}}));

    QCOMPARE(vault.rows.value(0),
             (QVariantList{"التاريخ والوقت", "البيان / العنوان", "نوع المعاملة", "المبلغ", "المسؤول", "ملاحظات"}));
    // The header and two movements; the deleted withdrawal is left out.
    QCOMPARE(vault.rows.size(), 3);
    QCOMPARE(rowOf(vault, shown("2024-03-05T10:00:00.000")),
             (QVariantList{shown("2024-03-05T10:00:00.000"), "فاتورة مبيعات #1", "sale", 11.0, "المدير",
                           StoreDocuments::kSale}));
    // Money paid out keeps its negative sign.
    QCOMPARE(rowOf(vault, shown("2024-03-04T09:30:00.000")).value(3), QVariant(-100.0));
  }

  void oneFilePerDay() {
    QCOMPARE(awaitTask(backup->exportFullStoreDataToExcel()), std::nullopt);
    // Added between two exports of the same day. The customers sheet must then hold the header,
    // the seeded customer and this one, three rows, which shows that the second export replaced
    // the file's content.
    seed("persons", {{{"id", "c7"}, {"name", "منى"}, {"type", "customer"}}});
    QCOMPARE(awaitTask(backup->exportFullStoreDataToExcel()), std::nullopt);
    QCOMPARE(sharedFiles(), QStringList{"أرشيف_متجر _1_2024-3-5.xlsx"});
    QCOMPARE(XlsxProbe(archivePath()).sheets.value(3).rows.size(), 3);

    // A full day in milliseconds: the date in the name moves on, so a second file appears next to
    // the first.
    Clock::advance(24 * 3600 * 1000);
    QCOMPARE(awaitTask(backup->exportFullStoreDataToExcel()), std::nullopt);
    QCOMPARE(sharedFiles(), (QStringList{"أرشيف_متجر _1_2024-3-5.xlsx", "أرشيف_متجر _1_2024-3-6.xlsx"}));
  }

  // Uses a service of its own whose temporary folder does not exist, so writing the workbook
  // fails. The failure must come back as a message, with no file and no title handed to sharing.
  void workbookThatCannotBeWritten() {
    BackupService nowhere(*db, *repo, *auth, nullptr, nullptr,
                          BackupPlatform{&chooser, &sharing, nullptr, temporary.filePath("missing")});
    QCOMPARE(awaitTask(nowhere.exportFullStoreDataToExcel()), QString("فشل توليد ملف الإكسيل"));
    QVERIFY(sharedFiles().isEmpty());
    QVERIFY(sharing.titles.isEmpty());
  }
};

QTEST_MAIN(StoreArchiveTest)
#include "tst_store_archive.moc"
