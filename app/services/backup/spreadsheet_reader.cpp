/*
 * Reads an xlsx workbook held in memory into tables of cell texts, with the positions of date
 * cells noted beside them. readSpreadsheet opens the zip container and follows the relationship
 * parts from the package root to the workbook, and from there to the shared strings, the styles
 * and the sheets. Strings and styles are loaded before the sheets because cells refer to them by
 * index. All parts come through one Archive and draw on a single budget of unpacked bytes.
 * Problems found on the way are thrown as SpreadsheetError through fail().
 */
#include "services/backup/spreadsheet_reader.h"

#include <zip.h>

#include <QDate>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

#include "core/logging.h"
#include "platform/system_library.h"

namespace {

// A sheet's link to its part is an "id" attribute in this namespace. Comparing the namespace makes
// the prefix used in the file irrelevant.
const QString kRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Does not return, so code after a check such as `if (!data) fail(...)` may use the value without
// another test.
[[noreturn]] void fail(const QString& why) {
  throw SpreadsheetError(why.toStdString());
}

// The zip reader's functions: libzip is loaded with the first workbook read, not with the program.
struct ArchiveCalls {
  // Must stay the first member: members are initialised in the order of declaration, and the
  // pointers below are looked up in this library.
  SystemLibrary library{"zip", 4, lcBackup()};
  // decltype takes each signature from zip.h without calling the function directly, so the program
  // does not need libzip in order to start.
  decltype(&zip_error_init) errorInit = library.function<decltype(&zip_error_init)>("zip_error_init");
  decltype(&zip_error_fini) errorFini = library.function<decltype(&zip_error_fini)>("zip_error_fini");
  decltype(&zip_source_buffer_create) bufferSource =
      library.function<decltype(&zip_source_buffer_create)>("zip_source_buffer_create");
  decltype(&zip_source_free) freeSource = library.function<decltype(&zip_source_free)>("zip_source_free");
  decltype(&zip_open_from_source) open = library.function<decltype(&zip_open_from_source)>("zip_open_from_source");
  decltype(&zip_discard) discard = library.function<decltype(&zip_discard)>("zip_discard");
  decltype(&zip_stat_init) statInit = library.function<decltype(&zip_stat_init)>("zip_stat_init");
  decltype(&zip_stat) stat = library.function<decltype(&zip_stat)>("zip_stat");
  decltype(&zip_fopen) openFile = library.function<decltype(&zip_fopen)>("zip_fopen");
  decltype(&zip_fread) readFile = library.function<decltype(&zip_fread)>("zip_fread");
  decltype(&zip_fclose) closeFile = library.function<decltype(&zip_fclose)>("zip_fclose");
};

// The zip container, its parts read one by one within the unpacked-size budget.
class Archive {
 public:
  // The zero passed to bufferSource leaves the buffer with the caller: libzip neither copies nor
  // frees it, so `bytes` must outlive the Archive.
  Archive(const QByteArray& bytes, qint64 budget) : m_calls(loadedCalls()), m_budget(budget) {
    zip_error_t error;
    m_calls.errorInit(&error);
    zip_source_t* source = m_calls.bufferSource(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (source) {
      m_zip = m_calls.open(source, ZIP_RDONLY, &error);
      // Opening takes over the source only when it succeeds; after a failure it still has to be
      // freed here.
      if (!m_zip) m_calls.freeSource(source);
    }
    m_calls.errorFini(&error);
    // Thrown from the constructor, so the destructor does not run. By now the source and the error
    // are already released.
    if (!m_zip) fail(QStringLiteral("not a zip archive"));
  }
  // Discarding closes the archive without writing anything back.
  ~Archive() { m_calls.discard(m_zip); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The part's bytes; none when the archive has no such part.
  std::optional<QByteArray> part(const QString& name) {
    // Entries in the zip have no leading slash, while a part name may be written with one.
    const QByteArray path = name.startsWith(u'/') ? name.mid(1).toUtf8() : name.toUtf8();
    zip_stat_t stat;
    m_calls.statInit(&stat);
    if (m_calls.stat(m_zip, path.constData(), 0, &stat) != 0) return std::nullopt;
    // libzip marks in `valid` which fields it has filled in; a field without its flag must not be
    // read.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
      fail(QStringLiteral("encrypted part ") + name);
    // Turns down a part by its declared size before any of it is unpacked.
    if ((stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > m_budget)
      fail(QStringLiteral("the workbook unpacks beyond its limit"));
    // The deleter closes the entry on the throwing paths below as well.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(m_calls.openFile(m_zip, path.constData(), 0),
                                                            m_calls.closeFile);
    if (!file) fail(QStringLiteral("unreadable part ") + name);
    QByteArray data;
    char buffer[64 * 1024];
    // The declared size is not trusted: the read stops at the budget whatever the header says.
    for (;;) {
      const zip_int64_t read = m_calls.readFile(file.get(), buffer, sizeof buffer);
      if (read < 0) fail(QStringLiteral("damaged part ") + name);
      if (read == 0) break;
      // The budget belongs to the archive, not to the part: with 100 MB allowed, a part of 60 MB
      // leaves 40 MB for the rest. Nothing is given back, so reading a part again is charged
      // again.
      m_budget -= read;
      if (m_budget < 0) fail(QStringLiteral("the workbook unpacks beyond its limit"));
      data.append(buffer, read);
    }
    return data;
  }

  QByteArray required(const QString& name) {
    std::optional<QByteArray> data = part(name);
    if (!data) fail(QStringLiteral("missing part ") + name);
    return *data;
  }

 private:
  // Called for the first member of Archive, so a system without libzip fails before a source or an
  // archive is created.
  static const ArchiveCalls& loadedCalls() {
    const ArchiveCalls* calls = loadedOnce<ArchiveCalls>();
    if (!calls) fail(QStringLiteral("no zip reader on this system"));
    return *calls;
  }

  const ArchiveCalls& m_calls;
  zip_t* m_zip = nullptr;
  // Unpacked bytes that may still be read, over all parts together.
  qint64 m_budget;
};

// The reading loops stop at atEnd(), which is also true after an error. Without this check after
// the loop, a truncated part would pass for a complete one.
void checkXml(const QXmlStreamReader& xml, const QString& part) {
  if (xml.hasError()) fail(QStringLiteral("malformed %1: %2").arg(part, xml.errorString()));
}

// A missing attribute gives an empty string, the same as an empty one.
QString attribute(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toString();
}

// A part's name resolved against the folder of the part that refers to it.
QString resolve(const QString& base, const QString& target) {
  if (target.startsWith(u'/')) return target.mid(1);
  // "../styles.xml" seen from "xl/worksheets" gives "xl/styles.xml". A ".." at the root has
  // nothing to remove and is ignored.
  QStringList parts = base.split(u'/', Qt::SkipEmptyParts);
  for (const QString& step : target.split(u'/', Qt::SkipEmptyParts)) {
    if (step == QStringLiteral("..")) {
      if (!parts.isEmpty()) parts.removeLast();
    } else if (step != QStringLiteral(".")) {
      parts << step;
    }
  }
  return parts.join(u'/');
}

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" has its links in "xl/_rels/workbook.xml.rels". An empty name gives
// "_rels/.rels", the links of the package itself.
QString relationshipsOf(const QString& part) {
  const QString folder = folderOf(part);
  const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
  return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

struct Relationship {
  QString type;
  QString target;  // resolved to a part name
};

QHash<QString, Relationship> readRelationships(Archive& archive, const QString& owner) {
  QHash<QString, Relationship> result;
  const QString name = relationshipsOf(owner);
  const std::optional<QByteArray> data = archive.part(name);
  // A part without links has no relationship part, so a missing one means an empty result, not an
  // error.
  if (!data) return result;
  QXmlStreamReader xml(*data);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QStringLiteral("Relationship")) continue;
    // An external target is an address outside the package and must not be resolved to a part
    // name.
    if (attribute(xml, "TargetMode") == QStringLiteral("External")) continue;
    // Targets are relative to the folder of the owner, not to the "_rels" folder they are listed
    // in.
    result.insert(attribute(xml, "Id"), {attribute(xml, "Type"), resolve(folderOf(owner), attribute(xml, "Target"))});
  }
  checkXml(xml, name);
  return result;
}

// Compares only the end of the type, so types that differ in their leading part are accepted
// alike. The hash has no fixed order: if several match, which one is returned is not defined.
std::optional<QString> targetOfType(const QHash<QString, Relationship>& relationships, QStringView typeEnd) {
  for (const Relationship& each : relationships)
    if (each.type.endsWith(typeEnd)) return each.target;
  return std::nullopt;
}

// The text of a string item (<si> or <is>): its plain <t>, or its rich-text runs joined; phonetic runs are left out.
QString readStringItem(QXmlStreamReader& xml) {
  QString text;
  // Called with the reader on the opening tag, and leaves it on the matching closing tag. The name
  // is remembered because shared strings use <si> and inline ones <is>.
  const QString endName = xml.name().toString();
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QStringLiteral("rPh"))
        ++phonetic;
      else if (xml.name() == QStringLiteral("t") && phonetic == 0)
        text += xml.readElementText();
    } else if (xml.isEndElement()) {
      if (xml.name() == QStringLiteral("rPh"))
        --phonetic;
      else if (xml.name() == endName)
        break;
    }
  }
  return text;
}

QStringList readSharedStrings(Archive& archive, const QString& name) {
  QStringList strings;
  const std::optional<QByteArray> data = archive.part(name);
  if (!data) return strings;  // a listed part that is missing: the cells that would need it fail on their own
  QXmlStreamReader xml(*data);
  while (!xml.atEnd()) {
    xml.readNext();
    // Cells name a string by its position, so an empty item is appended too; skipping it would
    // shift those after it.
    if (xml.isStartElement() && xml.name() == QStringLiteral("si")) strings << readStringItem(xml);
  }
  checkXml(xml, name);
  return strings;
}

// A stored number as text, never in exponent form: "1.234567890123E12" gives "1234567890123".
QString numberText(const QString& stored) {
  const QString text = stored.trimmed();
  // Without an exponent the stored digits are returned untouched, which spares them a rounding
  // through double.
  if (!text.contains(u'E') && !text.contains(u'e')) return text;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return text;
  // Fifteen decimals, then the trailing zeros go: "1.5E-3" becomes "0.001500000000000" and then
  // "0.0015". A magnitude too small for fifteen decimals comes out as zero.
  QString plain = QString::number(value, 'f', 15);
  if (plain.contains(u'.')) {
    while (plain.endsWith(u'0')) plain.chop(1);
    if (plain.endsWith(u'.')) plain.chop(1);
  }
  return plain;
}

// "BC12" gives column 54 (0-based 54 is "BC"), none for a reference without letters.
std::optional<int> columnOf(QStringView reference) {
  // Letters count as digits from 1 to 26, so "A" is 1, not 0. For "BC": 2 * 26 + 3 = 55, less one
  // gives 54.
  int column = 0;
  qsizetype letters = 0;
  for (const QChar c : reference) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
      column = column * 26 + (u - u'A' + 1);
    else if (u >= u'a' && u <= u'z')
      column = column * 26 + (u - u'a' + 1);
    else
      break;
    // Three letters reach at most "ZZZ", index 18277, so the sum cannot overflow. That is still
    // above the sheet limit, which the caller checks.
    if (++letters > 3) return std::nullopt;
  }
  if (letters == 0) return std::nullopt;
  return column - 1;
}

// The width of an xlsx sheet: its last column "XFD" is 24 * 676 + 6 * 26 + 4 = 16384, or index
// 16383.
constexpr int kMaxColumns = 16384;

// How a workbook shows its numbers: which cell styles are dates, and the day its serial 0 stands for.
struct NumberStyles {
  QSet<int> dateStyles;  // indexes into the cell formats
  // Two days before 1 January 1900, which makes serials from 61 on come out right: 61 days later
  // is 1 March 1900. dateText corrects the earlier ones.
  QDate epoch{1899, 12, 30};
};

// Whether a number format shows a date or a time: a built-in date format, or a code with date or time letters
// outside its quoted texts, escapes and bracketed colours or locales ("[h]:mm" elapsed hours count as time too).
bool isDateFormat(int id, const QString& code) {
  // Built-in formats are known by their id alone, since the file need not give a code for them.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)) return true;
  if (code.isEmpty()) return false;
  // The code without quoted texts, escapes and brackets. For `0.00" days"` it is "0.00", which has
  // no date letter, although the quoted text has.
  QString bare;
  bool quoted = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;  // an escaped or padding character
    } else if (c == u'[') {
      const qsizetype close = code.indexOf(u']', i);
      // Brackets are judged by their whole content: "[h]" is elapsed time, while "[Red]" must not
      // count for its "d".
      const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
      if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s" || inside == u"ss")
        return true;
      // An unclosed bracket swallows the rest of the code, so only what came before it is judged.
      if (close < 0) break;
      i = close;
    } else {
      bare += c.toLower();
    }
  }
  return bare.contains(u'y') || bare.contains(u'd') || bare.contains(u'h') || bare.contains(u's') ||
         bare.contains(u'm');
}

// Collects the positions of the cell formats that show dates, in one pass: the custom codes stand
// before the cell formats in a style sheet, so they are known when a format refers to them.
// Without a styles part the set stays empty and numeric cells are read as plain numbers.
NumberStyles readNumberStyles(Archive& archive, const std::optional<QString>& name, bool from1904) {
  NumberStyles styles;
  if (from1904) styles.epoch = QDate(1904, 1, 1);
  if (!name) return styles;
  const std::optional<QByteArray> data = archive.part(*name);
  if (!data) return styles;
  QHash<int, QString> codes;
  QXmlStreamReader xml(*data);
  bool inCellFormats = false;
  int index = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QStringLiteral("numFmt")) {
      codes.insert(attribute(xml, "numFmtId").toInt(), attribute(xml, "formatCode"));
    } else if (xml.isStartElement() && xml.name() == QStringLiteral("cellXfs")) {
      inCellFormats = true;
    } else if (xml.isEndElement() && xml.name() == QStringLiteral("cellXfs")) {
      inCellFormats = false;
    } else if (inCellFormats && xml.isStartElement() && xml.name() == QStringLiteral("xf")) {
      // <xf> elements also occur in the list of named styles, hence the `inCellFormats` test;
      // counting those would shift the indexes.
      const int id = attribute(xml, "numFmtId").toInt();
      if (isDateFormat(id, codes.value(id))) styles.dateStyles.insert(index);
      // Counts formats that are not dates too, because a cell's "s" attribute is a position in the
      // whole list.
      ++index;
    }
  }
  checkXml(xml, *name);
  return styles;
}

// A date serial as the date it stands for, with its time of day when it has one.
std::optional<QString> dateText(const QString& stored, const NumberStyles& styles) {
  bool ok = false;
  const double serial = stored.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(serial) || serial < 0 || serial > 2958465) return std::nullopt;  // up to 9999-12-31
  double days = std::floor(serial);
  // The 1900 system counts a 29 February 1900 that never was: serials before it stand one day later.
  if (styles.epoch.year() == 1899 && days >= 1 && days < 61) days += 1;
  const QDate date = styles.epoch.addDays(qint64(days));
  // Rounded to whole seconds: 45000.5 gives 43200, so the text is "2023-03-15 12:00:00".
  const qint64 seconds = std::llround((serial - std::floor(serial)) * 86400);
  // A fraction just under a full day can round up to 86400 seconds, which is midnight of the next
  // day and not a valid time of this one.
  if (seconds == 0 || seconds == 86400) return date.addDays(seconds == 0 ? 0 : 1).toString(Qt::ISODate);
  return date.toString(Qt::ISODate) + u' ' + QTime(0, 0).addSecs(int(seconds)).toString(Qt::ISODate);
}

// Reads one <c> element up to its closing tag. `column` comes in as the position the cell takes if
// it has no reference of its own, and goes out one past the cell. `isDate` is set only for a value
// that was really turned into a date or stored as one.
void readCell(QXmlStreamReader& xml, const QStringList& shared, const NumberStyles& styles,
              QList<std::optional<QString>>& row, int& column, bool& isDate) {
  const QString reference = attribute(xml, "r");
  if (!reference.isEmpty()) {
    // The limit is checked before the row is resized to the column, so a far-off reference cannot
    // blow up the row.
    const std::optional<int> at = columnOf(reference);
    if (!at || *at >= kMaxColumns) fail(QStringLiteral("bad cell reference ") + reference);
    column = *at;
  }
  const QString type = attribute(xml, "t");
  bool styledAsDate = false;
  if (const QString style = attribute(xml, "s"); !style.isEmpty())
    styledAsDate = styles.dateStyles.contains(style.toInt());
  isDate = false;
  std::optional<QString> value;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QStringLiteral("v")) {
        const QString stored = xml.readElementText();
        if (type == QStringLiteral("s")) {
          bool ok = false;
          const int index = stored.trimmed().toInt(&ok);
          // A bad index fails the read instead of giving an empty cell. With no shared strings
          // loaded, the list is empty and each such cell ends here.
          if (!ok || index < 0 || index >= shared.size()) fail(QStringLiteral("bad shared string ") + stored);
          value = shared[index];
        } else if (type.isEmpty() || type == QStringLiteral("n")) {
          // The style alone does not make a date: a value that dateText refuses, such as a
          // negative number, is kept as a number.
          const std::optional<QString> date = styledAsDate ? dateText(stored, styles) : std::nullopt;
          value = date ? *date : numberText(stored);
          isDate = date.has_value();
        } else if (type == QStringLiteral("d")) {
          value = stored;
          isDate = true;
        } else if (type == QStringLiteral("b")) {
          value = stored.trimmed() == QStringLiteral("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else {
          value = stored;  // a formula's text result, an error code
        }
      } else if (xml.name() == QStringLiteral("is")) {
        value = readStringItem(xml);
      } else {
        // Skipped as a whole, so nothing inside it can be taken for a value or for the end of the
        // cell.
        xml.skipCurrentElement();  // a formula: its cached result in <v> is what counts
      }
    } else if (xml.isEndElement() && xml.name() == QStringLiteral("c")) {
      break;
    }
  }
  // A cell that has only a style leaves the row as short as it was. Columns jumped over are filled
  // with empty values.
  if (value) {
    if (row.size() <= column) row.resize(column + 1);
    row[column] = value;
  }
  // Moves on after an empty cell too, since a following cell without a reference counts from here.
  ++column;
}

SpreadsheetTable readSheet(Archive& archive, const QString& part, const QString& name, const QStringList& shared,
                           const NumberStyles& styles, int maxRows) {
  SpreadsheetTable table{name, {}};
  QXmlStreamReader xml(archive.required(part));
  // Starts before the first row, so that a row without a number becomes row 0 and later ones
  // follow the row before them.
  int rowIndex = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QStringLiteral("row")) continue;
    const QString reference = attribute(xml, "r");
    if (reference.isEmpty()) {
      ++rowIndex;
    } else {
      bool ok = false;
      // Row numbers start at 1 in the file and at 0 in the table.
      rowIndex = reference.toInt(&ok) - 1;
      if (!ok || rowIndex < 0) fail(QStringLiteral("bad row reference ") + reference);
    }
    // Must come before the table is resized: one row with a huge number would otherwise allocate
    // all the rows up to it. With a limit of 1000, row "1000" has index 999 and passes, "1001"
    // fails.
    if (rowIndex >= maxRows) fail(QStringLiteral("the sheet has more than %1 rows").arg(maxRows));
    QList<std::optional<QString>> row;
    int column = 0;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QStringLiteral("c")) {
        bool isDate = false;
        readCell(xml, shared, styles, row, column, isDate);
        // readCell has already moved `column` on, so the cell just read is one back.
        if (isDate) table.dates.insert({rowIndex, column - 1});
      } else if (xml.isEndElement() && xml.name() == QStringLiteral("row"))
        break;
    }
    // Rows without values do not lengthen the table, so it ends at its last row with a value;
    // blank rows in between stay as empty lists.
    if (row.isEmpty()) continue;
    // Only ever grows the table, so a row listed out of order does not cut off those after it.
    if (table.rows.size() <= rowIndex) table.rows.resize(rowIndex + 1);
    table.rows[rowIndex] = std::move(row);
  }
  checkXml(xml, part);
  return table;
}

QHash<QString, QString> readProperties(Archive& archive, const QString& name) {
  QHash<QString, QString> properties;
  const std::optional<QByteArray> data = archive.part(name);
  if (!data) return properties;
  QXmlStreamReader xml(*data);
  QString current;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QStringLiteral("property"))
      current = attribute(xml, "name");
    else if (!current.isEmpty())
      properties.insert(std::exchange(current, QString()), xml.readElementText());
  }
  checkXml(xml, name);
  return properties;
}

}  // namespace

SpreadsheetBook readSpreadsheet(const QByteArray& bytes, const SpreadsheetLimits& limits) {
  // The packed size is checked here, the unpacked size by the Archive while it reads.
  if (bytes.size() > limits.archiveBytes) fail(QStringLiteral("the file is larger than its limit"));
  // The old binary format and encrypted workbooks are both compound files, not zip archives.
  if (bytes.startsWith("\xD0\xCF\x11\xE0")) fail(QStringLiteral("a compound file (old format or encrypted)"));
  Archive archive(bytes, limits.unpackedBytes);
  const QHash<QString, Relationship> root = readRelationships(archive, QString());
  // Falls back to the usual name when the package root does not say where its workbook is.
  const QString workbookPart = targetOfType(root, u"/officeDocument").value_or(QStringLiteral("xl/workbook.xml"));
  const std::optional<QByteArray> workbookData = archive.part(workbookPart);
  if (!workbookData) fail(QStringLiteral("no workbook part (not an xlsx file)"));

  const QHash<QString, Relationship> links = readRelationships(archive, workbookPart);
  QStringList shared;
  if (const std::optional<QString> strings = targetOfType(links, u"/sharedStrings"))
    shared = readSharedStrings(archive, *strings);

  bool from1904 = false;
  // A first pass over the workbook, because the epoch must be known before the sheets are read. It
  // stops early and does not check for errors; the second pass below reads the same bytes to the
  // end and does.
  for (QXmlStreamReader scan(*workbookData); !scan.atEnd();) {
    scan.readNext();
    if (scan.isStartElement() && scan.name() == QStringLiteral("workbookPr")) {
      const QString flag = attribute(scan, "date1904");
      from1904 = flag == QStringLiteral("1") || flag == QStringLiteral("true");
      break;
    }
  }
  const NumberStyles styles = readNumberStyles(archive, targetOfType(links, u"/styles"), from1904);

  SpreadsheetBook book;
  if (const std::optional<QString> custom = targetOfType(root, u"/custom-properties"))
    book.properties = readProperties(archive, *custom);

  // Sheets are added in the order in which the workbook lists them.
  QXmlStreamReader xml(*workbookData);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QStringLiteral("sheet")) continue;
    QString id;
    for (const QXmlStreamAttribute& each : xml.attributes())
      if (each.namespaceUri() == kRelationshipsNamespace && each.name() == QStringLiteral("id"))
        id = each.value().toString();
    const auto link = links.constFind(id);
    // A sheet whose part cannot be found (a chart sheet's target, a broken link) is passed over.
    if (link == links.cend() || !link->type.endsWith(QStringLiteral("/worksheet"))) continue;
    if (!archive.part(link->target)) continue;
    book.sheets << readSheet(archive, link->target, attribute(xml, "name"), shared, styles, limits.rows);
  }
  checkXml(xml, workbookPart);
  return book;
}
