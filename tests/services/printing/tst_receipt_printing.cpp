/*
 * Drives one BluetoothPrinterService through Qt Test slots, with doubles standing in for the
 * settings, the system dialog and the folder picker. The service is made once and holds pointers
 * to those doubles, so a case steers it by changing a double's fields before the call. Receipts
 * are rendered as real PDFs, and the outcome is read back from the dialog on top, the snackbar
 * signals, the printed file or the picked folder. As service, window, queue and doubles are
 * shared, the cases put back settings that would change later ones.
 */
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "core/service_locator.h"
#include "cups_file_printer.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "presentation/frame/navigator.h"
#include "print_doubles.h"
#include "root_window_fixture.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/layout/column_block.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/text_block.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/printing/receipt_preview.h"
#include "still_picture.h"

namespace {
// The mixed case matters: one data row lowers it to show that a chosen name must match exactly.
const QString kPrinter = QStringLiteral("ZelmoraRoll");
}

// The receipt printing service: the preview of every page, printing to the chosen printer for real (a private CUPS
// server whose printer writes the job to a file) or through the system dialog, and sharing the pages as pictures.
class ReceiptPrintingTest : public QObject {
  Q_OBJECT

 private:
  CupsFilePrinter m_cups;
  FixedDocumentSettings m_settings;
  DialogDoublePrinterAccess m_printers;
  FolderPickerDoubleSharing m_sharing;
  RootWindowFixture m_root;
  QQuickWindow* m_window = nullptr;
  Navigator* m_presenter = nullptr;
  BluetoothPrinterService* m_service = nullptr;

  // A receipt of `pages` roll pages.
  QByteArray receipt(int pages) {
    // Needed only for its bold font.
    PdfService documents(nullptr, &m_settings, nullptr);
    const DocumentFont bold = awaitTask(documents.getBoldFont());
    Document document{"receipt", {}};
    for (int page = 1; page <= pages; ++page) {
      QList<BlockPtr> lines{std::make_shared<TextBlock>("سوبر ماركت النور", TextStyle{bold, 14})};
      // Page n gets 6n rows, so page 1 has 6 and page 2 has 12. The preview case relies on the
      // second page being longer, and the print case looks for row 12, which only the second page
      // has.
      for (int line = 1; line <= 6 * page; ++line)
        lines << ReceiptBlocks::buildThermalRow(QString("صنف %1").arg(line), {bold, 9}, "12.50", {bold, 9});
      DocumentSection section{PageFormat::roll(80)};
      section.body = {std::make_shared<ColumnBlock>(lines, ColumnOptions{.cross = CrossAlign::Center})};
      document.sections << section;
    }
    return DocumentRenderer::render(document);
  }

  template <typename T>
  T* find(const QString& name) const {
    // Searches below the top route only, so the result is null when no dialog is open as well as
    // when the name is not found.
    QQuickItem* top = m_presenter->topRoute();
    return top ? top->findChild<T*>(name) : nullptr;
  }

 private slots:
  void initTestCase() {
    QString error;
    QVERIFY2(m_cups.start(kPrinter, &error), qPrintable(error));
    // The CUPS client library reads this variable to find its server. It is set before anything
    // prints, so that jobs go to the private server.
    qputenv("CUPS_SERVER", m_cups.socketPath().toLocal8Bit());

    QVERIFY(m_root.open());
    m_window = m_root.window();
    m_presenter = ServiceLocator::find<Navigator>();
    m_service =
        ServiceLocator::put(new BluetoothPrinterService(&m_settings, &m_printers, &m_sharing, m_presenter, this));
  }

  void cleanup() {
    // Qt Test calls this after every test function and every data row, so a warning fails a case
    // whose own checks passed.
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  void previewShowsEveryPageInOrder() {
    QVERIFY(awaitTask(m_service->printPdfAsImage(receipt(2))));
    QQuickItem* dialog = m_presenter->topRoute();
    QVERIFY(dialog);
    auto* pages = find<QQuickItem>("pageRepeater");
    QVERIFY(pages);
    QCOMPARE(pages->property("count").toInt(), 2);
    auto* preview = dialog->property("preview").value<ReceiptPreview*>();
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 2);
    const QImage first = preview->pages()[0];
    // 72 / 25.4 * 180 = 510.2 pixels, with two to spare for rounding.
    QVERIFY2(qAbs(first.width() - 510) <= 2, qPrintable(QString::number(first.width())));  // 72 mm at 180 dpi
    QVERIFY(preview->pages()[1].height() > first.height());  // the second page is the longer one

    for (const char* theme : {"light", "dark"}) {
      // An attached property resolves only in a context whose imports know Material, hence the
      // window's own. 1 is dark and 0 is light.
      QQmlProperty(m_window, "Material.theme", qmlContext(m_window)).write(QString(theme) == "dark" ? 1 : 0);
      const QImage shot = stillPicture(m_window);
      QDir().mkpath(picturesFolder());
      QVERIFY(shot.save(picturesFolder() + QString("/receipt_preview_%1.png").arg(theme)));
    }
    // Back to light, since later cases use the same window.
    QQmlProperty(m_window, "Material.theme", qmlContext(m_window)).write(0);
    QMetaObject::invokeMethod(find<QQuickItem>("closeButton"), "clicked");
    // The next case expects no route on top, so the dialog has to be gone before this one ends.
    QTRY_VERIFY(!m_presenter->topRoute());
  }

  void unreadableDocumentShowsNothing() {
    QVERIFY(!awaitTask(m_service->printPdfAsImage("%PDF-1.4 broken")));
    QVERIFY(!awaitTask(m_service->printPdfAsImage(QByteArray())));
    QVERIFY(!m_presenter->topRoute());
  }

  // The PDF goes to the print system as it is: vector text and the roll's page size kept, the roll named as the
  // paper, and the window's event loop turning while the job is sent.
  void printsDirectlyToTheChosenPrinter() {
    m_settings.values.selectedThermalPrinter = kPrinter;
    QSignalSpy snackbars(m_service, &BluetoothPrinterService::snackbarRequested);
    const QByteArray pdf = receipt(2);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // A zero interval fires whenever the event loop is idle, so the ticks counted by the time the
    // snackbar appears tell whether the loop ran during the send. A value left at -1 means that no
    // snackbar came.
    ticker.start(0);
    int ticksWhenSent = -1;
    // The ticker is the context object: the service outlives this case, and the connection must
    // end before the captured locals do.
    connect(m_service, &BluetoothPrinterService::snackbarRequested, &ticker, [&] { ticksWhenSent = ticks; });
    QCoro::Task<bool> printing = m_service->printThermalPdf(pdf);
    // Not being ready yet shows that the call returned while the job was still under way.
    QVERIFY(!printing.isReady());
    QVERIFY(awaitTask(std::move(printing)));
    QVERIFY2(ticksWhenSent > 0, qPrintable(QString::number(ticksWhenSent)));

    QVERIFY(m_printers.dialogCalls.isEmpty());
    QCOMPARE(snackbars.size(), 1);
    QCOMPARE(snackbars[0][0].toString(), QStringLiteral("تمت الطباعة بنجاح"));
    QCOMPARE(snackbars[0][1].toString(), QStringLiteral("تم إرسال الفاتورة للطابعة: ") + kPrinter);
    QCOMPARE(snackbars[0][2].toBool(), false);
    QCOMPARE(snackbars[0][3].toInt(), 2000);
    // The success message comes when the job is handed over; the printer writes its file later, so
    // it is waited for.
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(m_cups.outputPath()); }, 20000), "no job reached the printer");
    QFile printed(m_cups.outputPath());
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const PdfProbe job(printed.readAll());
    const PdfProbe sent(pdf);
    QCOMPARE(job.pageCount(), 2);
    for (int page = 1; page <= 2; ++page) QCOMPARE(job.pageSize(page), sent.pageSize(page));
    // 72 mm is 72 / 25.4 * 72 = 204.09 points.
    QVERIFY(qAbs(job.pageSize(1).width() - 204.09) < 1);
    QVERIFY2(PdfProbe::containsWords(job.text(), "سوبر ماركت النور صنف 12 12.50"), qPrintable(job.text()));
    QCOMPARE(m_cups.jobTitle(), BluetoothPrinterService::kJobName);
    // Captures the paper's width and height in points. They are compared with the first page,
    // although the second is longer, and the small tolerance allows for rounding in the option
    // text.
    const QRegularExpressionMatch media =
        QRegularExpression("media=Custom\\.([\\d.]+)x([\\d.]+)").match(m_cups.jobOptions());
    QVERIFY2(media.hasMatch(), qPrintable(m_cups.jobOptions()));
    QVERIFY(qAbs(media.captured(1).toDouble() - sent.pageSize(1).width()) < 0.02);
    QVERIFY(qAbs(media.captured(2).toDouble() - sent.pageSize(1).height()) < 0.02);
    m_settings.values.selectedThermalPrinter.clear();
  }

  // A queue that refuses jobs: the receipt is offered to the system dialog instead.
  void refusedJobFallsBackToTheSystemDialog() {
    // The printer stays installed but its queue takes no jobs, so the chosen name is found and
    // only the sending fails.
    QVERIFY(m_cups.admin("cupsreject", {kPrinter}));
    m_settings.values.selectedThermalPrinter = kPrinter;
    m_printers.dialogCalls.clear();
    m_printers.dialogResult = false;
    QVERIFY(!awaitTask(m_service->printThermalPdf(receipt(1))));
    QCOMPARE(m_printers.dialogCalls.size(), 1);
    m_settings.values.selectedThermalPrinter.clear();
    // The queue is shared, so it has to accept jobs again.
    QVERIFY(m_cups.admin("cupsaccept", {kPrinter}));
  }

  void withoutAnInstalledChoiceTheSystemDialogPrints_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("dialogResult");
    QTest::addColumn<bool>("dialogFails");
    QTest::newRow("no printer chosen") << "" << true << false;
    QTest::newRow("chosen printer not installed") << "Thermal-58" << false << false;
    QTest::newRow("name differs in case") << kPrinter.toLower() << false << false;
    // Blanks around the name are not trimmed: it counts as not installed.
    QTest::newRow("name with blanks") << " " + kPrinter + " " << true << false;
    QTest::newRow("printing fails") << "" << false << true;
  }
  void withoutAnInstalledChoiceTheSystemDialogPrints() {
    QFETCH(QString, chosen);
    QFETCH(bool, dialogResult);
    QFETCH(bool, dialogFails);
    m_settings.values.selectedThermalPrinter = chosen;
    m_printers.dialogCalls.clear();
    m_printers.dialogResult = dialogResult;
    m_printers.dialogFails = dialogFails;
    QSignalSpy snackbars(m_service, &BluetoothPrinterService::snackbarRequested);
    const QByteArray pdf = receipt(1);
    // The dialog's answer is passed on as the result, and a failure yields false.
    QCOMPARE(awaitTask(m_service->printThermalPdf(pdf)), dialogResult && !dialogFails);
    QCOMPARE(m_printers.dialogCalls.size(), 1);
    QCOMPARE(m_printers.dialogCalls[0].pdf, pdf);
    QCOMPARE(m_printers.dialogCalls[0].jobName, BluetoothPrinterService::kJobName);
    // Only a failure is announced; a finished or cancelled dialog stays silent.
    QCOMPARE(snackbars.size(), dialogFails ? 1 : 0);
    if (dialogFails) {
      QCOMPARE(snackbars[0][0].toString(), QStringLiteral("خطأ في الطباعة"));
      QCOMPARE(snackbars[0][1].toString(), QStringLiteral("تعذر إرسال الفاتورة إلى الطابعة: الطابعة غير متصلة"));
      QCOMPARE(snackbars[0][2].toBool(), true);
    }
    m_printers.dialogFails = false;
    m_settings.values.selectedThermalPrinter.clear();
  }

  void sharingWritesOnePicturePerPageAndRemovesTheTemporaryOnes_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("folder picked") << false;
    QTest::newRow("picker cancelled") << true;
  }
  void sharingWritesOnePicturePerPageAndRemovesTheTemporaryOnes() {
    QFETCH(bool, cancel);
    m_sharing.cancel = cancel;
    m_sharing.opened.clear();
    // The temporary folder may already hold such files, so the listing is compared with this one
    // at the end instead of being expected empty.
    const QStringList before = QDir::temp().entryList({"thermal_receipt_*"});
    QImage page(100, 50, QImage::Format_ARGB32);
    page.fill(Qt::transparent);
    // One opaque black pixel on a transparent page: the shared picture must show white around it,
    // so transparency is filled and the drawing kept.
    page.setPixel(50, 25, qRgb(0, 0, 0));
    awaitTask(m_service->shareImages({page, page}));

    const QDir picked(m_sharing.picked.path());
    const QStringList files = picked.entryList({"*.png"}, QDir::Files, QDir::Name);
    if (cancel) {
      QVERIFY(files.isEmpty());
      QVERIFY(m_sharing.opened.isEmpty());
    } else {
      QCOMPARE(files.size(), 2);
      QVERIFY2(QRegularExpression("^thermal_receipt_\\d{13}_0\\.png$").match(files[0]).hasMatch(),
               qPrintable(files[0]));
      QVERIFY2(QRegularExpression("^thermal_receipt_\\d{13}_1\\.png$").match(files[1]).hasMatch(),
               qPrintable(files[1]));
      const QImage shared(picked.filePath(files[0]));
      QCOMPARE(shared.pixelColor(0, 0), QColor(Qt::white));
      QCOMPARE(shared.pixelColor(50, 25), QColor(Qt::black));
      QCOMPARE(m_sharing.opened, QStringList{picked.path()});
      // Both rows share the picked folder, and the cancelled one, which runs second, expects it
      // empty.
      for (const QString& file : files) QFile::remove(picked.filePath(file));
    }
    QCOMPARE(QDir::temp().entryList({"thermal_receipt_*"}), before);
  }
};

// The cases open a window, so this main creates a GUI application. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ReceiptPrintingTest)
#include "tst_receipt_printing.moc"
