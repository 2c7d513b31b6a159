/*
 * Exercises PdfService through its public calls, along with the free-standing file name and
 * payment label helpers. Branding tests sign a test account in with a made-up profile and then ask
 * the service for its branding; logos come from a small loopback server or from files written for
 * the test. Captured log lines tell a silent absence from a reported failure. The settings object
 * is shared by all tests, and services read it through a pointer, so a test that changes a value
 * puts it back or sets what it needs.
 */
#include <QBuffer>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "core/errors.h"
#include "document_fixture.h"
#include "log_capture.h"
#include "services/documents/blocks/document_blocks.h"
#include "services/documents/document_file_name.h"
#include "test_account.h"

namespace {
// A logo server on the loopback address: answers every GET with one status and body, and counts the requests.
class LogoServer : public QObject {
 public:
  LogoServer() {
    // No port is given, so the system picks a free one; url() reads it back from the server.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so the loop takes them until none is
      // left.
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The socket is also the context of the connection, so the handler goes away with it.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          if (!socket->readAll().contains("\r\n\r\n")) return;
          ++requests;
          // Content-Length is taken from the body at this moment, so status and body may be set
          // after construction. disconnectFromHost lets the pending bytes go out before it closes.
          socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
      }
    });
  }
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
  }

  int status = 200;
  QByteArray body;
  int requests = 0;

 private:
  QTcpServer m_server;
};

// The 40 by 20 size is what the logo tests compare against, so change both together.
QByteArray png(QColor color) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}
}  // namespace

// The document service's frame: the store's branding from the profile, the logo from the network or a file, the
// fonts and their cache, page formats and the payment label.
class PdfServiceTest : public QObject {
  Q_OBJECT

 private:
  // Declared before m_auth, which is a reference into this object.
  TestAccount m_account;
  AuthService& m_auth = m_account.auth;
  FixedDocumentSettings m_settings;

  // Signs in again with the given profile on every call, so one service can be asked about several
  // profiles in turn. That is how the tests reach its cache.
  Branding branding(PdfService& service, QJsonObject profile) {
    m_account.signIn(BackendUser{QStringLiteral("owner-1"), QStringLiteral("owner@shop.example")}, profile);
    return awaitTask(service.getBrandingData());
  }

 private slots:
  void brandingFromTheProfile_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QStringList>("expected");  // shop name, address, phone, tax number, register number
    // A missing shop name and a blank one differ: without the key the default name is printed,
    // with an empty value "---". Missing tax and register numbers stay empty instead of becoming
    // dashes.
    QTest::newRow("empty profile") << QJsonObject() << QStringList{"Zelmora Lite", "---", "---", "", ""};
    QTest::newRow("blank shop name") << QJsonObject{{"shop_name", ""}} << QStringList{"---", "---", "---", "", ""};
    // Shows the clean-up of values: the Arabic digit in the address becomes 9, " 300-1 " loses its
    // outer spaces, and a register number stored as a JSON number comes out as text.
    QTest::newRow("full") << QJsonObject{{"shop_name", "سوبر ماركت النور"},
                                         {"address", "شارع ٩"},
                                         {"phone", "0100"},
                                         {"tax_enabled", true},
                                         {"tax_number", " 300-1 "},
                                         {"cr_enabled", true},
                                         {"cr_number", 4567}}
                          << QStringList{"سوبر ماركت النور", "شارع 9", "0100", "300-1", "4567"};
    // Only a real boolean switches a number on; the text "true" leaves it out although a number is
    // present.
    QTest::newRow("switch as text") << QJsonObject{{"tax_enabled", "true"}, {"tax_number", "300"}}
                                    << QStringList{"Zelmora Lite", "---", "---", "", ""};
    QTest::newRow("blank number") << QJsonObject{{"tax_enabled", true}, {"tax_number", "   "}}
                                  << QStringList{"Zelmora Lite", "---", "---", "", ""};
    QTest::newRow("number switched off") << QJsonObject{{"cr_enabled", false}, {"cr_number", "77"}}
                                         << QStringList{"Zelmora Lite", "---", "---", "", ""};
  }
  void brandingFromTheProfile() {
    QFETCH(QJsonObject, profile);
    QFETCH(QStringList, expected);
    PdfService service(&m_auth, &m_settings, nullptr);
    const Branding b = branding(service, profile);
    QCOMPARE((QStringList{b.shopName, b.address, b.phone, b.taxNumber, b.crNumber}), expected);
    QVERIFY(b.logo.isNull());
  }

  // Files are read only from the program's logo folder, and only pictures of a logo's size.
  void logoFromAFile() {
    // Has to come before logoFolder() is asked for, so that a folder taken from QStandardPaths is
    // a test location and not the user's own; the test deletes the folder at its end.
    QStandardPaths::setTestModeEnabled(true);
    QDir folder(PdfService::logoFolder());
    QVERIFY(folder.mkpath("."));
    QTemporaryDir elsewhere;
    // Succeeds only if the file opens and every byte is accepted, so a short write fails the
    // set-up and not a later check.
    const auto write = [](const QString& path, const QByteArray& bytes) {
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const QString good = folder.filePath("logo.png");
    QVERIFY(write(good, png(Qt::red)));
    QVERIFY(write(folder.filePath("broken.png"), "not an image"));
    // Starts with a valid picture and is padded with 3 MiB of zeros, so its size is the reason for
    // refusal, not its content.
    QVERIFY(write(folder.filePath("huge.png"), png(Qt::red) + QByteArray(3 * 1024 * 1024, 0)));
    // Holds the same bytes as the accepted logo; only the folder differs.
    QVERIFY(write(elsewhere.filePath("logo.png"), png(Qt::red)));
    PdfService service(&m_auth, &m_settings, nullptr);
    LogCapture log;
    QCOMPARE(branding(service, {{"logo_url", good}}).logo.size(), QSize(40, 20));
    QVERIFY(branding(service, {{"logo_url", folder.filePath("missing.png")}}).logo.isNull());
    // Checked before the refused files are tried: a good logo and a missing file both leave the
    // log empty, while each of the three refusals below adds one line.
    QVERIFY(log.lines().isEmpty());
    for (const QString& refused :
         {folder.filePath("broken.png"), folder.filePath("huge.png"), elsewhere.filePath("logo.png")})
      QVERIFY2(branding(service, {{"logo_url", refused}}).logo.isNull(), qPrintable(refused));
    QCOMPARE(log.lines().filter("store logo").size(), 3);
    folder.removeRecursively();
  }

  void networkLogoIsDownloadedOncePerAddress() {
    LogoServer server;
    server.body = png(Qt::blue);
    PdfService service(&m_auth, &m_settings, nullptr);
    const QJsonObject profile{{"logo_url", server.url("logo.png")}};
    QCOMPARE(branding(service, profile).logo.size(), QSize(40, 20));
    QCOMPARE(branding(service, profile).logo.size(), QSize(40, 20));
    // Both calls returned the picture, but the server was asked once, so the second came from the
    // service's cache.
    QCOMPARE(server.requests, 1);
  }

  void networkLogoFailuresPrintNoLogo_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The body is a valid picture, so the 404 status alone must rule it out.
    QTest::newRow("not found") << 404 << png(Qt::blue);
    QTest::newRow("not an image") << 200 << QByteArray("<html></html>");
    QTest::newRow("larger than a logo") << 200 << png(Qt::blue) + QByteArray(3 * 1024 * 1024, 0);
  }
  void networkLogoFailuresPrintNoLogo() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LogoServer server;
    server.status = status;
    server.body = body;
    PdfService service(&m_auth, &m_settings, nullptr);
    LogCapture log;
    QVERIFY(branding(service, {{"logo_url", server.url("logo.png")}}).logo.isNull());
    // Counted before the second request, which may log again.
    QCOMPARE(log.lines().filter("store logo").size(), 1);
    // Not cached: the next document asks again.
    QVERIFY(branding(service, {{"logo_url", server.url("logo.png")}}).logo.isNull());
    QCOMPARE(server.requests, 2);
  }

  void boldSettingReplacesTheRegularAndRollFonts() {
    // The service keeps a pointer to these settings, so switching the value later in this test
    // takes effect without a new service, even after fonts have been loaded.
    m_settings.values.pdfBoldFont = true;
    PdfService service(&m_auth, &m_settings, nullptr);
    const DocumentFont bold = awaitTask(service.getBoldFont());
    QCOMPARE(bold.styleName, QStringLiteral("ExtraBold"));
    QCOMPARE(awaitTask(service.getRegularFont()).styleName, bold.styleName);
    QCOMPARE(awaitTask(service.getCairoMedium()).styleName, bold.styleName);
    m_settings.values.pdfBoldFont = false;
    QCOMPARE(awaitTask(service.getRegularFont()).styleName, QStringLiteral("SemiBold"));
    QCOMPARE(awaitTask(service.getCairoMedium()).styleName, QStringLiteral("Medium"));
  }

  void failedFontIsNotCached() {
    QTemporaryDir dir;
    // The folder is new and empty, so the first load of this path has to fail with an AppError and
    // one log line.
    const QString path = dir.filePath("Cairo-ExtraBold.ttf");
    PdfService service(&m_auth, &m_settings, nullptr);
    LogCapture log;
    QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(service.getFont(path)));
    QCOMPARE(log.lines().filter("Error loading font " + path).size(), 1);
    // Puts a real font at the very path that failed. Had the failure been remembered, the next
    // call would fail too.
    QVERIFY(QFile::copy(PdfService::kBoldFontPath, path));
    QCOMPARE(awaitTask(service.getFont(path)).styleName, QStringLiteral("ExtraBold"));
  }

  void rollWidthFollowsThePaperSetting_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("side");
    // The widths are in points: 72 mm is 72 × 72 / 25.4 = 204.09, and 48 mm is 136.06, both
    // narrower than the nominal paper.
    QTest::newRow("80") << 80 << 204.09 << 4.0;
    QTest::newRow("58") << 58 << 136.06 << 2.0;
    // A size other than 80 falls back to the narrow roll's width and margins.
    QTest::newRow("76") << 76 << 136.06 << 2.0;
  }
  void rollWidthFollowsThePaperSetting() {
    QFETCH(int, paper);
    QFETCH(double, width);
    QFETCH(double, side);
    m_settings.values.thermalPaperSize = paper;
    PdfService service(&m_auth, &m_settings, nullptr);
    const PageFormat format = service.receiptBlocks().thermalPageFormat();
    // The table holds widths rounded to two decimals, so they can differ from the computed ones by
    // almost 0.005: 204.0945 against 204.09.
    QVERIFY(qAbs(format.size.width() - width) < 0.005);
    QCOMPARE(format.margins, QMarginsF(side, 6, side, 6));
    // An argument replaces the default top margin of 6.
    QCOMPARE(service.receiptBlocks().thermalPageFormat(5).margins.top(), 5.0);
    // Later tests share these settings, so the paper size goes back to 80.
    m_settings.values.thermalPaperSize = 80;
  }

  // The name a document is shared under: safe on every system, whatever its title holds.
  void fileNameFromTheTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Sale_Invoice_AB-17"
                           << "Sale_Invoice_AB-17.pdf";
    QTest::newRow("arabic name kept") << "Customer_Statement_أحمد علي"
                                      << "Customer_Statement_أحمد علي.pdf";
    // Both kinds of slash turn into underscores, while the spaces and Arabic letters stay.
    QTest::newRow("separators") << "Item_Movements_زيت 1/2 لتر\\عبوة"
                                << "Item_Movements_زيت 1_2 لتر_عبوة.pdf";
    QTest::newRow("windows forbidden") << "a<b>c:d\"e|f?g*h"
                                       << "a_b_c_d_e_f_g_h.pdf";
    QTest::newRow("controls") << "a\tb\nc"
                              << "a_b_c.pdf";
    // Dots and spaces are stripped from the end together, in whatever order they alternate.
    QTest::newRow("trailing dots") << "Report. . "
                                   << "Report.pdf";
    // Stripping leaves an empty name here, so a fixed one takes its place.
    QTest::newRow("nothing left") << " .. "
                                  << "document.pdf";
    // The cap of 100 characters applies to the title before ".pdf" is added, so the full name has
    // 104.
    QTest::newRow("capped") << QString(300, QChar(0x0628)) << QString(100, QChar(0x0628)) + ".pdf";
  }
  void fileNameFromTheTitle() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(documentFileName(title), name);
  }

  void paymentTypeLabel_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("method");
    QTest::addColumn<QString>("printed");
    // The type is matched without regard to case, and the method follows in brackets.
    QTest::newRow("cash in capitals with a method")
        << "CASH" << std::optional<QString>("فودافون كاش") << "نقدا (فودافون كاش)";
    // A method that only says cash again is not repeated in brackets.
    QTest::newRow("cash paid in cash") << "cash" << std::optional<QString>("نقداً") << "نقدا";
    QTest::newRow("cash without method") << "cash" << std::optional<QString>("") << "نقدا";
    QTest::newRow("credit ignores the method") << "credit" << std::optional<QString>("فيزا") << "آجل";
    QTest::newRow("partial") << "partial" << std::optional<QString>("فيزا") << "دفع جزئي (فيزا)";
    // An unknown type is printed as it was written, capitals included, and still gets its method.
    QTest::newRow("other") << "Cheque" << std::optional<QString>("بنك مصر") << "Cheque (بنك مصر)";
  }
  void paymentTypeLabel() {
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, method);
    QFETCH(QString, printed);
    QCOMPARE(DocumentBlocks::getPaymentTypeText(type, method), printed);
  }
};

QTEST_MAIN(PdfServiceTest)
#include "tst_pdf_service.moc"
