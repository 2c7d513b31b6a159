/*
 * Drives the report preview screen in a real window from opening to closing. A generated table
 * document goes through `PdfService::previewPdf` to the navigator, and the bytes found on the
 * opened screen become the reference for what the print dialog receives and what the shared file
 * contains. The printer and sharing doubles must be registered in the service locator before the
 * window opens, and their recorded calls show what the buttons did. The steps of the single test
 * build on each other, so their order matters.
 */
#include <QDir>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/service_locator.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "presentation/frame/navigator.h"
#include "print_doubles.h"
#include "root_window_fixture.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/table_block.h"
#include "services/documents/layout/text_block.h"
#include "still_picture.h"

// The report preview screen over the root window, opened by the document service's preview hand-off: a three-page
// document shown page by page (saved as pictures in the light and the dark theme), printed with its bytes unchanged
// under its title, and shared as "<title>.pdf".
class ReportPreviewViewTest : public QObject {
  Q_OBJECT

 private:
  // Both doubles are children of the test object, which deletes them; the locator is given the
  // same pointers.
  DialogDoublePrinterAccess* m_printers = nullptr;
  FolderPickerDoubleSharing* m_sharing = nullptr;

  // Builds 60 table rows under a repeated header and footer, enough for the three pages the test
  // expects. Changing the row count or the font sizes can change that number. The service made
  // here has no collaborators and only supplies the font.
  static Document threePages() {
    PdfService service(nullptr, nullptr, nullptr);
    const DocumentFont regular = awaitTask(service.getRegularFont());
    // Captures by reference, which is fine as it is called only inside this function.
    auto cell = [&](const QString& text) {
      return std::make_shared<TextBlock>(text, TextStyle{regular, 10}, TextOptions{.align = TextAlign::Center});
    };
    QList<TableRow> rows;
    for (int i = 1; i <= 60; ++i) rows.append({cell(QString::number(i * 10)), cell(QString("منتج رقم %1").arg(i))});
    DocumentSection section{PageFormat::a4()};
    // Captures the font by value: the header and footer are built during layout, after this
    // function has returned.
    section.header = [regular](const PageContext&) {
      return std::make_shared<TextBlock>("تقرير المبيعات", TextStyle{regular, 16});
    };
    section.footer = [regular](const PageContext& page) { return DocumentBlocks::buildFooter(page, regular, 10.5); };
    section.body = {std::make_shared<TableBlock>(QList<TableColumn>{TableColumn::flex(1), TableColumn::flex(3)},
                                                 TableRow{cell("الإجمالي"), cell("المنتج")}, rows)};
    return {"report", {section}};
  }

  // Accepts a null root and returns null, also when no descendant has that object name.
  static QQuickItem* findItem(QQuickItem* root, const QString& name) {
    return root ? root->findChild<QQuickItem*>(name) : nullptr;
  }

  // Clicks the centre of the item in window coordinates, as a 40 x 20 item at (100, 50) is clicked
  // at (120, 60). The item must already have its size and place.
  static void click(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  }

 private slots:
  void initTestCase() {
    m_printers = new DialogDoublePrinterAccess;
    m_printers->setParent(this);
    // Registered under the interface type, because that is the type the locator is asked for.
    ServiceLocator::put<PrinterAccess>(m_printers);
    m_sharing = new FolderPickerDoubleSharing;
    m_sharing->setParent(this);
    ServiceLocator::put<FileSharing>(m_sharing);
  }

  void showsPrintsAndSharesTheDocumentUnchanged() {
    RootWindowFixture root;
    QVERIFY(root.open());
    QQuickWindow* window = root.window();
    Navigator& presenter = *ServiceLocator::find<Navigator>();

    // The document service saves the document on its worker and hands the bytes to the screen.
    PdfService documents(nullptr, nullptr, &presenter);
    // Mixes Latin and Arabic letters with a space, so the job name and the file name are checked
    // to keep all of them.
    const QString title = QStringLiteral("Customer_Statement_أحمد علي");
    awaitTask(documents.previewPdf(threePages(), title));
    QQuickItem* screen = presenter.topRoute();
    QVERIFY(screen);
    const QByteArray pdf = screen->property("pdfBytes").toByteArray();
    QCOMPARE(PdfProbe(pdf).pageCount(), 3);
    QCOMPARE(screen->property("title").toString(), title);
    QObject* document = screen->findChild<QObject*>("document");
    QVERIFY(document);
    // Polled, as the viewer may load the document after the screen has opened.
    QTRY_COMPARE(document->property("pageCount").toInt(), 3);
    QQuickItem* view = findItem(screen, "pageView");
    // Waiting for the rendered page keeps the pictures below from showing an empty one.
    QTRY_COMPARE(view->property("currentPageRenderingStatus").toInt(), 1);  // Image.Ready

    for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
      // An attached property such as `Material.theme` resolves only with the QML context of the
      // window; 1 is dark and 0 is light.
      QQmlProperty(window, "Material.theme", qmlContext(window)).write(theme == "dark" ? 1 : 0);
      QDir().mkpath(picturesFolder());
      QVERIFY(stillPicture(window).save(picturesFolder() + "/report_preview_" + theme + ".png"));
    }
    QQmlProperty(window, "Material.theme", qmlContext(window)).write(0);

    // The print button stands on the right in the right-to-left layout; each press opens the dialog once.
    QQuickItem* print = findItem(screen, "printButton");
    QQuickItem* share = findItem(screen, "shareButton");
    QVERIFY(print->mapToScene(QPointF()).x() > share->mapToScene(QPointF()).x());
    click(window, print);
    click(window, print);
    QTRY_COMPARE(m_printers->dialogCalls.size(), 2);
    // Compared with the bytes taken from the screen, so a document laid out anew for printing
    // would have to be identical to pass.
    QCOMPARE(m_printers->dialogCalls[0].pdf, pdf);
    QCOMPARE(m_printers->dialogCalls[0].jobName, title);

    click(window, share);
    const QString shared = QDir(m_sharing->picked.path()).filePath(title + ".pdf");
    // The copy runs on a worker; the folder opens once the file is whole.
    QTRY_COMPARE(m_sharing->opened, QStringList{m_sharing->picked.path()});
    QFile file(shared);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);

    click(window, findItem(screen, "backButton"));
    QTRY_VERIFY(!presenter.topRoute());
    // Read last, so that QML warnings from every step, closing included, fail the test.
    const QStringList warnings = root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }
};

QTEST_MAIN(ReportPreviewViewTest)
#include "tst_report_preview_view.moc"
