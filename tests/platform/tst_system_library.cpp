#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/logging.h"
#include "platform/camera_module.h"
#include "platform/system_library.h"
#include "services/backup/spreadsheet_reader.h"
#include "services/backup/spreadsheet_writer.h"

namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool mapped(const char* name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) qFatal("No /proc/self/maps");
  return maps.readAll().contains(QByteArray("/") + name);
}

}  // namespace

// The libraries of features few starts use are loaded when the feature first runs, not with the program; a library
// or a function the system lacks leaves the feature unusable instead of the program unable to start.
class SystemLibraryTest : public QObject {
  Q_OBJECT

 private slots:
  void loadsTheLibraryAndItsFunctions() {
    SystemLibrary math("m", 6, lcBackup());
    QVERIFY(math.usable());
    const auto cosine = math.function<double (*)(double)>("cos");
    QVERIFY(cosine);
    QCOMPARE(cosine(0), 1.0);
  }

  void aMissingLibraryOrFunctionLeavesItUnusable() {
    SystemLibrary absent("zelmora-no-such-library", 1, lcBackup());
    QVERIFY(!absent.usable());
    QVERIFY(!absent.function<void (*)()>("anything"));

    SystemLibrary math("m", 6, lcBackup());
    QVERIFY(!math.function<void (*)()>("zelmora_no_such_function"));
    QVERIFY(!math.usable());

    SystemLibrary absentModule(SystemLibrary::ProgramModule{"zelmora_no_such_module"}, lcBackup());
    QVERIFY(!absentModule.usable());
  }

  // The camera and its decoder are the program's own library beside its main one, loaded with the first scan.
  void theCameraLibraryComesWithTheFirstScan() {
    QVERIFY(!mapped("libzelmora_camera.so"));
    QImage blank(64, 64, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QCOMPARE(readBarcodes(blank), QStringList());
    QVERIFY(mapped("libzelmora_camera.so"));
  }

  // The workbook's writer and reader are loaded with the first workbook: a start loads neither.
  void theWorkbookLibrariesComeWithTheFirstWorkbook() {
    QVERIFY(!mapped("libxlsxwriter.so"));
    QVERIFY(!mapped("libzip.so"));
    QVERIFY(!mapped("libcups.so"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.xlsx"));
    const SpreadsheetSheet sheet{
        QStringLiteral("الأصناف"), {QStringLiteral("الاسم"), QStringLiteral("السعر")}, {{QStringLiteral("أرز"), 35.5}}};
    QVERIFY(writeSpreadsheet(path, {sheet}, folder.path(), {}));
    QVERIFY(mapped("libxlsxwriter.so"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const SpreadsheetBook book = readSpreadsheet(file.readAll(), SpreadsheetLimits());
    QVERIFY(mapped("libzip.so"));
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].rows.value(1).value(0), std::optional<QString>(QStringLiteral("أرز")));
  }
};

QTEST_GUILESS_MAIN(SystemLibraryTest)
#include "tst_system_library.moc"
