#include <QPainter>
#include <QtTest>

#include "fake_camera_feed.h"
#include "platform/camera_module.h"

// The scanner's decoder on drawn labels: the formats a shop meets, a label anywhere in a larger, turned picture,
// and pictures without a readable code.
class BarcodeReaderTest : public QObject {
  Q_OBJECT

 private slots:
  void readsTheFormatsOfAShop_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("EAN-13") << "EAN-13"
                            << "6221031490019";
    QTest::newRow("EAN-8") << "EAN-8"
                           << "96385074";
    QTest::newRow("UPC-A") << "UPC-A"
                           << "036000291452";
    QTest::newRow("Code 128 with letters") << "Code128"
                                           << "6221p2";
    QTest::newRow("QR code") << "QRCode"
                             << "https://example.com/p/17";
  }
  void readsTheFormatsOfAShop() {
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(readBarcodes(barcodePicture(text, format)), QStringList{text});
  }

  // A camera sees the label small, off-centre and upright or sideways within a larger scene.
  void findsALabelAnywhereInThePicture() {
    QImage scene(1280, 720, QImage::Format_RGB32);
    scene.fill(QColor("#8A7F70"));
    QPainter painter(&scene);
    painter.translate(900, 150);
    painter.rotate(90);
    painter.drawImage(0, 0, barcodePicture(QStringLiteral("6221031490019"), QStringLiteral("EAN-13"), {360, 180}));
    painter.end();
    QCOMPARE(readBarcodes(scene), QStringList{QStringLiteral("6221031490019")});
  }

  void readsNothingWithoutACode_data() {
    QTest::addColumn<QImage>("picture");
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QTest::newRow("a blank picture") << blank;
    QTest::newRow("no picture") << QImage();
    // The right half of the label alone: its bars do not make a whole code.
    const QImage label = barcodePicture(QStringLiteral("6221031490019"), QStringLiteral("EAN-13"));
    QTest::newRow("half a label") << label.copy(label.width() / 2, 0, label.width() / 2, label.height());
  }
  void readsNothingWithoutACode() {
    QFETCH(QImage, picture);
    QCOMPARE(readBarcodes(picture), QStringList());
  }
};

QTEST_MAIN(BarcodeReaderTest)
#include "tst_barcode_reader.moc"
