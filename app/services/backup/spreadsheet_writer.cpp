/*
 * Encodes sheets of text and number cells as an xlsx file through libxlsxwriter, whose functions
 * are looked up at run time. The entry point gets the function table, reserves a temporary file in
 * the work folder, has a Workbook fill and close it, and then moves the file to its final path.
 * The order matters because the library writes the file's content only on closing. A failing step
 * returns false up the chain, and the destructors then close the workbook and delete the temporary
 * file.
 */
#include "services/backup/spreadsheet_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <utility>

#include "core/logging.h"
#include "platform/system_library.h"

namespace {

constexpr double kColumnWidth = 22;

// The workbook writer's functions: libxlsxwriter is loaded with the first workbook, not with the program.
struct WriterCalls {
  // Stays the first member: members are initialised in declaration order, and each initialiser
  // below calls library.function().
  SystemLibrary library{"xlsxwriter", 4, lcBackup()};
  decltype(&workbook_new_opt) newWorkbook = library.function<decltype(&workbook_new_opt)>("workbook_new_opt");
  decltype(&workbook_close) close = library.function<decltype(&workbook_close)>("workbook_close");
  decltype(&workbook_add_format) addFormat = library.function<decltype(&workbook_add_format)>("workbook_add_format");
  decltype(&format_set_bold) setBold = library.function<decltype(&format_set_bold)>("format_set_bold");
  decltype(&workbook_add_worksheet) addWorksheet =
      library.function<decltype(&workbook_add_worksheet)>("workbook_add_worksheet");
  decltype(&worksheet_right_to_left) rightToLeft =
      library.function<decltype(&worksheet_right_to_left)>("worksheet_right_to_left");
  decltype(&worksheet_set_column) setColumn = library.function<decltype(&worksheet_set_column)>("worksheet_set_column");
  decltype(&worksheet_write_string) writeString =
      library.function<decltype(&worksheet_write_string)>("worksheet_write_string");
  decltype(&worksheet_write_number) writeNumber =
      library.function<decltype(&worksheet_write_number)>("worksheet_write_number");
  decltype(&workbook_set_custom_property_string) setProperty =
      library.function<decltype(&workbook_set_custom_property_string)>("workbook_set_custom_property_string");
  decltype(&lxw_strerror) describe = library.function<decltype(&lxw_strerror)>("lxw_strerror");
};

// The encoding of one workbook, closed (and so written) at most once.
class Workbook {
 public:
  // The tmpdir option takes a non-const pointer, so data() is called on a member copy, which
  // detaches it from the caller's bytes. A failed creation leaves m_workbook null, which add()
  // reports as false.
  Workbook(const WriterCalls& calls, const QByteArray& path, const QByteArray& workFolder) : m_calls(calls) {
    lxw_workbook_options options{};
    m_workFolder = workFolder;
    options.tmpdir = m_workFolder.data();
    m_workbook = m_calls.newWorkbook(path.constData(), &options);
  }
  // Closes only a workbook abandoned by an early return, which also frees it. After close() the
  // pointer is null and nothing happens here.
  ~Workbook() {
    if (m_workbook) m_calls.close(m_workbook);
  }
  // A copy would own the same lxw_workbook and close it a second time.
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  bool add(const SpreadsheetSheet& sheet) {
    if (!m_workbook) return false;
    // One bold format serves all sheets, since a format belongs to the workbook and not to a
    // worksheet.
    if (!m_bold) {
      m_bold = m_calls.addFormat(m_workbook);
      m_calls.setBold(m_bold);
    }
    lxw_worksheet* worksheet = m_calls.addWorksheet(m_workbook, sheet.name.toUtf8().constData());
    // The library returns null for a name it refuses, for example one over 31 characters or one
    // already used in this workbook.
    if (!worksheet) return false;
    m_calls.rightToLeft(worksheet);
    // The last column is inclusive: seven headers give 7 - 1 = 6, so columns 0 to 6. The max()
    // turns an empty header list into column 0; without it, -1 would wrap round in the unsigned
    // column type.
    m_calls.setColumn(worksheet, 0, lxw_col_t(std::max<qsizetype>(sheet.headers.size(), 1) - 1), kColumnWidth, nullptr);
    for (qsizetype column = 0; column < sheet.headers.size(); ++column) {
      if (!ok(m_calls.writeString(worksheet, 0, lxw_col_t(column), sheet.headers[column].toUtf8().constData(), m_bold)))
        return false;
    }
    // Row 0 holds the headers, so the record at index 0 goes to row 1, which a spreadsheet program
    // shows as row 2.
    for (qsizetype row = 0; row < sheet.rows.size(); ++row) {
      const QList<SpreadsheetCell>& cells = sheet.rows[row];
      for (qsizetype column = 0; column < cells.size(); ++column) {
        if (!write(worksheet, lxw_row_t(row + 1), lxw_col_t(column), cells[column])) return false;
      }
    }
    return true;
  }

  // The library refuses a name or value over 255 characters, and that failure makes the whole
  // write fail.
  bool setProperty(const QString& name, const QString& value) {
    return m_workbook && ok(m_calls.setProperty(m_workbook, name.toUtf8().constData(), value.toUtf8().constData()));
  }

  bool close() {
    // The pointer is cleared before the call because the library frees the workbook even when
    // closing fails, so the destructor must not see it again.
    const lxw_error result = m_calls.close(std::exchange(m_workbook, nullptr));
    return ok(result);
  }

 private:
  bool ok(lxw_error result) const {
    if (result == LXW_NO_ERROR) return true;
    qCWarning(lcBackup).noquote() << "[BackupService]"
                                  << "The workbook writer failed:" << m_calls.describe(result);
    return false;
  }

  // The variant's type alone decides how a cell is stored: the text "007" stays text and keeps its
  // zeros. A text over 32,767 characters is refused by the library and fails the write.
  bool write(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const SpreadsheetCell& cell) {
    if (const auto* number = std::get_if<double>(&cell))
      return ok(m_calls.writeNumber(worksheet, row, column, *number, nullptr));
    return ok(m_calls.writeString(worksheet, row, column, std::get<QString>(cell).toUtf8().constData(), nullptr));
  }

  const WriterCalls& m_calls;
  QByteArray m_workFolder;
  lxw_workbook* m_workbook = nullptr;
  lxw_format* m_bold = nullptr;
};

}  // namespace

bool writeSpreadsheet(const QString& path, const QList<SpreadsheetSheet>& sheets, const QString& workFolder,
                      const QHash<QString, QString>& properties) {
  // The writer opens its file by a byte path, which not every system reads as UTF-8; the work file has an ASCII name.
  const WriterCalls* calls = loadedOnce<WriterCalls>();
  if (!calls) return false;
  // Qt replaces the XXXXXX with characters that make the name unique, so two writes can share a
  // work folder.
  QTemporaryFile work(QDir(workFolder).filePath(QStringLiteral("workbook-XXXXXX.xlsx")));
  if (!work.open()) return false;
  // Only the handle is closed, so that the library can open the file by name; `work` still deletes
  // it when destroyed.
  work.close();
  {
    // Lives in an inner block and is declared after `work`, so on an early return the library lets
    // go of the file before it is deleted.
    Workbook workbook(*calls, QFile::encodeName(work.fileName()), QFile::encodeName(workFolder));
    for (const SpreadsheetSheet& sheet : sheets) {
      if (!workbook.add(sheet)) return false;
    }
    for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
      if (!workbook.setProperty(property.key(), property.value())) return false;
    }
    if (!workbook.close()) return false;
  }
  // QFile::rename() does not overwrite, so a file already at the path has to go first. The result
  // is ignored because there may be none.
  QFile::remove(path);
  if (!work.rename(path)) return false;
  // After the rename `work` refers to the final path, and auto-removal would delete the finished
  // workbook there.
  work.setAutoRemove(false);
  return true;
}
