#pragma once

#include <QHash>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

// Reads back a workbook that libxlsxwriter wrote, through the unzip tool: the sheet names in order, and each sheet's
// cells (a text for a shared string, a double for a number) with whether the sheet reads right to left.
class XlsxProbe {
 public:
  struct Sheet {
    QString name;
    bool rightToLeft = false;
    QList<QVariantList> rows;
  };

  explicit XlsxProbe(const QString& path) : m_path(path) {
    QStringList strings;
    for (QXmlStreamReader xml(entry("xl/sharedStrings.xml")); !xml.atEnd();) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t") strings << xml.readElementText();
    }
    QStringList names;
    for (QXmlStreamReader xml(entry("xl/workbook.xml")); !xml.atEnd();) {
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
        names << xml.attributes().value("name").toString();
    }
    for (qsizetype i = 0; i < names.size(); ++i)
      sheets.append(readSheet(names[i], entry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)), strings));
    valid = !sheets.isEmpty();
  }

  QStringList names() const {
    QStringList list;
    for (const Sheet& sheet : sheets) list << sheet.name;
    return list;
  }

  bool valid = false;
  QList<Sheet> sheets;

 private:
  QByteArray entry(const QString& name) const {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_path, name});
    if (!unzip.waitForFinished() || unzip.exitCode() != 0) return {};
    return unzip.readAllStandardOutput();
  }

  // Cells are placed by their reference ("C4"). The writer leaves an empty text out of the file; it reads back as the
  // empty text.
  static Sheet readSheet(const QString& name, const QByteArray& xmlText, const QStringList& strings) {
    Sheet sheet{name, false, {}};
    QXmlStreamReader xml(xmlText);
    QString type;
    qsizetype column = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"sheetView") {
        sheet.rightToLeft = xml.attributes().value("rightToLeft") == u"1";
      } else if (xml.name() == u"row") {
        sheet.rows.append(QVariantList());
      } else if (xml.name() == u"c") {
        type = xml.attributes().value("t").toString();
        column = 0;
        for (const QChar letter : xml.attributes().value("r")) {
          if (!letter.isLetter()) break;
          column = column * 26 + (letter.unicode() - 'A' + 1);
        }
        --column;
      } else if (xml.name() == u"v") {
        const QString value = xml.readElementText();
        QVariantList& row = sheet.rows.last();
        while (row.size() <= column) row.append(QString());
        row[column] = type == u"s" ? QVariant(strings.value(value.toInt())) : QVariant(value.toDouble());
      }
    }
    return sheet;
  }

  QString m_path;
};
