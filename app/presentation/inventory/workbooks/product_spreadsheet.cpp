/*
 * Writes products to an inventory workbook and reads such a workbook back as import rows. On the
 * way out, writeExport() has sheetOf() lay out the cells and stores the export time as a workbook
 * property. On the way in, readFile() passes the bytes through readSpreadsheet() to
 * readProducts(), which runs readSheet() on each sheet and gathers product rows, skipped rows and
 * refused cells in one Reading. summary() joins that Reading with the import's outcome into the
 * user's message. Both directions depend on headers() and Column keeping the same order.
 */
#include "presentation/inventory/workbooks/product_spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "core/utils/money.h"

namespace ProductSpreadsheet {

namespace {

// The values are indexes into headers() and the column positions assumed for a sheet without a
// header, so a new column must be added in the same place here, in headers() and in sheetOf().
enum Column { kName, kCategory, kCostPrice, kPrice, kStock, kUnit, kBarcode, kColumnCount };

using Row = QList<std::optional<QString>>;
using Columns = std::array<int, kColumnCount>;

// How many names a summary line lists before it stops.
constexpr int kListedNames = 10;

// Rows can be shorter than the header, and a column the header lacks is -1; both read as no value.
// A cell that is present but blank comes back as an empty string, not as nullopt.
std::optional<QString> cell(const Row& row, int column) {
  if (column < 0 || column >= row.size() || !row[column]) return std::nullopt;
  return row[column]->trimmed();
}

// A cell present with empty text counts as a value here; only rows whose cells are all absent are
// without one.
bool holdsValue(const Row& row) {
  return std::any_of(row.begin(), row.end(), [](const std::optional<QString>& each) { return each.has_value(); });
}

// The header row's position and the columns it names; none when no row of the first ten holds the name header.
std::optional<int> findHeader(const SpreadsheetTable& sheet, Columns& columns) {
  const QStringList names = headers();
  const int searched = std::min<int>(kHeaderSearchRows, static_cast<int>(sheet.rows.size()));
  for (int at = 0; at < searched; ++at) {
    bool named = false;
    const Row& row = sheet.rows[at];
    for (int column = 0; column < row.size(); ++column) {
      // Headers must match exactly once trimmed. Text that is not a header gives -1 and is passed
      // over, so extra columns and a different column order do no harm.
      const int header = row[column] ? static_cast<int>(names.indexOf(row[column]->trimmed())) : -1;
      if (header < 0) continue;
      columns[header] = column;
      named = named || header == kName;
    }
    // Only the name header makes a row the header row, but the whole row is scanned first so that
    // columns after the name are found too.
    if (named) return at;
  }
  return std::nullopt;
}

// A barcode typed into a number column and saved as text keeps a fraction of zeros ("123456789014.0"): the
// digits before it are the barcode.
QString barcodeOf(const QString& text) {
  // The fraction must be zeros only: "0012.00" becomes "0012" with its leading zeros kept, while
  // "12.50" does not match and stays as typed.
  static const QRegularExpression wholeNumber(QStringLiteral("^(\\d+)\\.0+$"));
  const QRegularExpressionMatch match = wholeNumber.match(text);
  return match.hasMatch() ? match.captured(1) : text;
}

// One product row's cells. No field of a product is a date: a date cell is refused, its row named.
class RowReader {
 public:
  RowReader(const SpreadsheetTable& sheet, int at, Reading& reading)
      : m_sheet(sheet), m_row(sheet.rows[at]), m_at(at), m_reading(reading) {}

  // A blank cell is simply no value and is not counted as invalid. A date cell gives no value
  // either, but refused() records it.
  std::optional<QString> text(int column) {
    std::optional<QString> value = cell(m_row, column);
    if (value && value->isEmpty()) return std::nullopt;
    if (value && m_sheet.isDate(m_at, column)) return refused();
    return value;
  }

  // Goes through text() first, so a date cell is counted there once and returns before parsing.
  // Text that Money::parse does not accept is refused, leaving the field unset instead of 0.
  std::optional<double> number(int column, bool allowNegative) {
    const std::optional<QString> typed = text(column);
    if (!typed) return std::nullopt;
    const Money::ParseResult parsed = Money::parse(*typed, Money::ParseRules{.allowNegative = allowNegative});
    if (parsed.ok()) return parsed.value;
    return refused();
  }

 private:
  std::nullopt_t refused() {
    const int number = m_at + 1;
    ++m_reading.invalidCells;
    // The row number is the index plus 1, as a spreadsheet shows it. A row's cells are read one
    // after another, so comparing with the last entry is enough to list it once: at index 4, a bad
    // price and a bad stock give two invalid cells but a single 5.
    if (m_reading.invalidRows.isEmpty() || m_reading.invalidRows.last() != number) m_reading.invalidRows << number;
    return std::nullopt;
  }

  const SpreadsheetTable& m_sheet;
  const Row& m_row;
  int m_at;
  Reading& m_reading;
};

void readSheet(const SpreadsheetTable& sheet, Reading& reading) {
  Columns columns;
  // -1 marks a column the header does not name; its field then stays unset for each product of the
  // sheet.
  columns.fill(-1);
  int first = 0;
  if (const std::optional<int> header = findHeader(sheet, columns)) {
    first = *header + 1;
  } else {
    // Without a header the columns are taken in Column order, and reading starts at the first row,
    // which is then data.
    for (int column = 0; column < kColumnCount; ++column) columns[column] = column;
  }
  for (int at = first; at < sheet.rows.size(); ++at) {
    const Row& row = sheet.rows[at];
    const int number = at + 1;
    const std::optional<QString> name = cell(row, columns[kName]);
    // A product needs a name that is neither blank, a date nor the name header repeated further
    // down. Such rows are reported as skipped only when they hold something, so empty rows between
    // products go unmentioned.
    if (!name || name->isEmpty() || *name == headers().first() || sheet.isDate(at, columns[kName])) {
      if (holdsValue(row)) reading.skippedRows << number;
      continue;
    }
    RowReader read(sheet, at, reading);
    ProductImportRow product;
    product.row = number;
    product.name = *name;
    product.fields.category = read.text(columns[kCategory]);
    product.fields.costPrice = read.number(columns[kCostPrice], false);
    product.fields.price = read.number(columns[kPrice], false);
    // Stock may be negative, unlike the two prices: "-3" is accepted here but refused as a price.
    product.stock = read.number(columns[kStock], true);
    product.fields.unit = read.text(columns[kUnit]);
    if (const std::optional<QString> barcode = read.text(columns[kBarcode]))
      product.fields.barcode = barcodeOf(*barcode);
    reading.import.rows << product;
  }
}

// With 12 items the first ten are joined and an ellipsis stands for the other two; with exactly
// ten there is no ellipsis.
QString listed(const QStringList& items) {
  QString text = items.mid(0, kListedNames).join(QStringLiteral("، "));
  if (items.size() > kListedNames) text += QStringLiteral("، …");
  return text;
}

QString rowList(const QList<int>& rows) {
  QStringList numbers;
  for (const int row : rows) numbers << QString::number(row);
  return listed(numbers);
}

}  // namespace

// The order is that of Column, because findHeader() uses a header's index here as its Column
// value. The texts are what an imported sheet is matched against, so rewording one stops older
// exports from having that column recognised.
QStringList headers() {
  return {QStringLiteral("الاسم"),     QStringLiteral("التصنيف"), QStringLiteral("سعر الشراء"),
          QStringLiteral("سعر البيع"), QStringLiteral("الكمية"),  QStringLiteral("الوحدة"),
          QStringLiteral("الباركود")};
}

// Cells follow the order of headers(). A product without a unit or barcode gets empty text, which
// RowReader::text() takes as no value.
SpreadsheetSheet sheetOf(const QList<ProductModel>& products) {
  SpreadsheetSheet sheet{kSheetName, headers(), {}};
  sheet.rows.reserve(products.size());
  for (const ProductModel& product : products) {
    sheet.rows.append({product.name, product.category, product.costPrice, product.price, product.stock,
                       product.unit.value_or(QString()), product.barcode.value_or(QString())});
  }
  return sheet;
}

// The rows of all sheets go into one import, in sheet order. The export time is set only when the
// workbook carries the property, so a workbook made elsewhere has none.
Reading readProducts(const SpreadsheetBook& book) {
  Reading reading;
  for (const SpreadsheetTable& sheet : book.sheets) readSheet(sheet, reading);
  const QString exportedAt = book.properties.value(kExportedAtProperty);
  if (!exportedAt.isEmpty()) reading.import.exportedAt = DateTime::parse(exportedAt);
  return reading;
}

// The first sentence is written even when both counts are 0; each later line appears only when it
// has something to report.
QString summary(const ProductImportOutcome& outcome, const Reading& reading) {
  QString text = QStringLiteral("تم إضافة %1 منتج جديد، وتحديث %2 منتج موجود.").arg(outcome.added).arg(outcome.updated);
  if (!reading.skippedRows.isEmpty())
    text += QStringLiteral("\nتم تخطي %1 صف بسبب نقص البيانات الأساسية.").arg(reading.skippedRows.size());
  if (reading.invalidCells > 0)
    text += QStringLiteral("\nتم تخطي %1 خلية بقيمة غير صالحة وبقيت قيمها السابقة (الصفوف: %2).")
                .arg(reading.invalidCells)
                .arg(rowList(reading.invalidRows));
  if (!outcome.movedStock.isEmpty())
    text += QStringLiteral("\nلم تُحدَّث كمية %1 منتج لأن مخزونها تغيّر بعد تصدير الملف: %2.")
                .arg(outcome.movedStock.size())
                .arg(listed(outcome.movedStock));
  return text;
}

// The milliseconds in the name keep exports made at different moments apart. The same moment is
// stored as the property that readProducts() looks for. A failed write throws, so a returned path
// means writeSpreadsheet() reported success.
QString writeExport(const QList<ProductModel>& products, const QString& folder, const QDateTime& now) {
  const QString path = QDir(folder).filePath(QStringLiteral("inventory_export_%1.xlsx").arg(now.toMSecsSinceEpoch()));
  QHash<QString, QString> properties;
  properties.insert(kExportedAtProperty, now.toString(Qt::ISODateWithMs));
  if (!writeSpreadsheet(path, {sheetOf(products)}, folder, properties))
    throw std::runtime_error("the workbook could not be written");
  return path;
}

Reading readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw SpreadsheetError("the file cannot be opened");
  // The size is checked before readAll(), so an oversized file is refused without being loaded
  // into memory.
  if (file.size() > SpreadsheetLimits().archiveBytes) throw SpreadsheetError("the file is over the archive's cap");
  return readProducts(readSpreadsheet(file.readAll()));
}

}  // namespace ProductSpreadsheet
