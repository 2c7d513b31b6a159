#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextLayout>
#include <QtTest>

#include "core/detach.h"
#include "core/logging.h"
#include "document_fixture.h"
#include "pdf_probe.h"
#include "presentation/frame/root_window.h"
#include "root_window_fixture.h"
#include "services/documents/blocks/receipt_blocks.h"
#include "services/documents/layout/text_block.h"

namespace {
// Arabic with digits, Latin and signs the screen and document fonts lack, so that both threads load fallback faces.
const QStringList kWords{QStringLiteral("فاتورة بيع رقم 1024 — Zelmora ✓ € ₪ ☎"),
                         QStringLiteral("الإجمالي ٣٤٥٫٥٠ ج.م — ملاحظة: Ω ∑ ♥"),
                         QStringLiteral("صنف طويل الاسم جدا للتجربة — שלום Привет ★ ✔"),
                         QStringLiteral("العميل: محمد أحمد — 01012345678 ◆ ► ✉ ♪")};

// A window of changing Arabic text in the screen fonts, as a screen shows while a document is made.
const char* const kWindow = R"(
import QtQuick
Window {
    visible: true
    width: 900; height: 700
    property int round: 0
    property var words: []
    Flow {
        anchors.fill: parent
        Repeater {
            model: 40
            Text {
                text: words.length ? words[(index + round) % words.length] : ""
                font.family: index % 3 === 0 ? "Cairo" : "Tajawal"
                font.pixelSize: 9 + (index * 7 + round) % 31
                font.bold: (index + round) % 4 === 0
            }
        }
    }
}
)";
}  // namespace

// Documents are laid out and written on worker threads while the window shapes and paints its own Arabic text on the
// UI thread: the two never share a font engine, so neither crashes in the other's faces.
class DocumentsWhileDrawingTest : public QObject {
  Q_OBJECT

 private:
  QQmlApplicationEngine m_engine;
  QQuickWindow* m_window = nullptr;
  QList<QByteArray> m_pdfs;
  int m_frames = 0;

  QCoro::Task<> save(Document document) {
    QByteArray bytes = co_await PdfService::save(std::move(document));
    m_pdfs.append(std::move(bytes));
  }

  // Built on the UI thread as every document is: an A4 page of text, or a roll receipt whose items table measures
  // its figures while it is built. Sizes change every round so that each thread keeps creating font engines.
  static Document document(int round, const DocumentFonts& fonts) {
    if (round % 2) {
      const int paper = round % 4 == 1 ? 80 : 58;
      QList<ThermalItemRow> items;
      for (int i = 0; i < 12; ++i)
        items.append({kWords.at((round + i) % kWords.size()), QStringLiteral("كرتونة"),
                      QString::number(round * 3.5 + i), QString::number(i + 1), QString::number((round + i) * 12.25)});
      DocumentSection roll{PageFormat::roll(paper, 4)};
      roll.body = {ReceiptBlocks::buildThermalItemsTable(fonts.bold, fonts.medium, items, paper)};
      return {QStringLiteral("Receipt_%1").arg(round), {roll}};
    }
    QList<BlockPtr> lines;
    for (int i = 0; i < 30; ++i) {
      const DocumentFont& font = i % 2 ? fonts.regular : fonts.bold;
      const qreal size = 6 + (round * 3 + i) % 40 * 0.5;
      lines.append(std::make_shared<TextBlock>(kWords.at((round + i) % kWords.size()), TextStyle{font, size}));
    }
    DocumentSection page{PageFormat::a4()};
    page.body = lines;
    return {QStringLiteral("Page_%1").arg(round), {page}};
  }

  // The UI thread's own text work between frames: shaping in the screen fonts and painting to an image.
  static void shapeOnScreenThread(int round) {
    QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QFont font(round % 2 ? QStringLiteral("Tajawal") : QStringLiteral("Cairo"));
    font.setPixelSize(8 + round % 37);
    QTextLayout layout(kWords.at(round % kWords.size()), font);
    layout.beginLayout();
    layout.createLine().setLineWidth(280);
    layout.endLayout();
    layout.draw(&painter, {0, 0});
  }

 private slots:
  void initTestCase() {
    RootWindowFixture::keepGlDriverLoaded();
    prepareAppearance();
    m_engine.loadData(kWindow);
    QVERIFY(!m_engine.rootObjects().isEmpty());
    m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
    QVERIFY(m_window);
    m_window->setProperty("words", kWords);
    // Swapped on the render thread, counted on this one.
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; });
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
  }

  void documentsRenderWhileTheWindowShapesText() {
    constexpr int kRounds = 16;
    int started = 0;
    const int framesBefore = m_frames;
    // The window registered every font file before it opened; a document registering one again would rebuild the
    // font database under the threads that are drawing and rendering.
    const QSignalSpy databaseChanges(qGuiApp, &QGuiApplication::fontDatabaseChanged);
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (m_pdfs.size() < kRounds && !deadline.hasExpired()) {
      // As many documents in flight as the pool has threads, each on whichever worker is free.
      while (started < kRounds && started - m_pdfs.size() < QThreadPool::globalInstance()->maxThreadCount()) {
        // Each service loads its fonts for its first document, as the program's one service does once.
        PdfService service(nullptr, nullptr, nullptr);
        detach(save(document(started++, DocumentFonts::load(service))), lcDocuments(), QStringLiteral("Document"));
      }
      m_window->setProperty("round", started + m_frames);
      shapeOnScreenThread(started + m_frames);
      m_window->requestUpdate();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCOMPARE(m_pdfs.size(), kRounds);
    QCOMPARE(databaseChanges.count(), 0);
    QVERIFY(m_frames > framesBefore);
    for (const QByteArray& pdf : std::as_const(m_pdfs)) QVERIFY(pdf.startsWith("%PDF"));
    const QString words = PdfProbe(m_pdfs.last()).text(1);
    QVERIFY2(PdfProbe::containsWords(words, QStringLiteral("Zelmora")), qPrintable(words));
  }
};

QTEST_MAIN(DocumentsWhileDrawingTest)
#include "tst_documents_while_drawing.moc"
