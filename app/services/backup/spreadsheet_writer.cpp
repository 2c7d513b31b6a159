#include "services/backup/spreadsheet_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <utility>

#include "core/logging.h"

namespace {

constexpr double kColumnWidth = 22;

// The encoding of one workbook, closed (and so written) at most once.
class Workbook {
 public:
  Workbook(const QByteArray& path, const QByteArray& workFolder) {
    lxw_workbook_options options{};
    m_workFolder = workFolder;
    options.tmpdir = m_workFolder.data();
    m_workbook = workbook_new_opt(path.constData(), &options);
  }
  ~Workbook() {
    if (m_workbook) workbook_close(m_workbook);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  bool add(const SpreadsheetSheet& sheet) {
    if (!m_workbook) return false;
    if (!m_bold) {
      m_bold = workbook_add_format(m_workbook);
      format_set_bold(m_bold);
    }
    lxw_worksheet* worksheet = workbook_add_worksheet(m_workbook, sheet.name.toUtf8().constData());
    if (!worksheet) return false;
    worksheet_right_to_left(worksheet);
    worksheet_set_column(worksheet, 0, lxw_col_t(std::max<qsizetype>(sheet.headers.size(), 1) - 1), kColumnWidth,
                         nullptr);
    for (qsizetype column = 0; column < sheet.headers.size(); ++column) {
      if (!ok(worksheet_write_string(worksheet, 0, lxw_col_t(column), sheet.headers[column].toUtf8().constData(),
                                     m_bold)))
        return false;
    }
    for (qsizetype row = 0; row < sheet.rows.size(); ++row) {
      const QList<SpreadsheetCell>& cells = sheet.rows[row];
      for (qsizetype column = 0; column < cells.size(); ++column) {
        if (!write(worksheet, lxw_row_t(row + 1), lxw_col_t(column), cells[column])) return false;
      }
    }
    return true;
  }

  bool setProperty(const QString& name, const QString& value) {
    return m_workbook &&
           ok(workbook_set_custom_property_string(m_workbook, name.toUtf8().constData(), value.toUtf8().constData()));
  }

  bool close() {
    const lxw_error result = workbook_close(std::exchange(m_workbook, nullptr));
    return ok(result);
  }

 private:
  static bool ok(lxw_error result) {
    if (result == LXW_NO_ERROR) return true;
    qCWarning(lcBackup).noquote() << "[BackupService]"
                                  << "The workbook writer failed:" << lxw_strerror(result);
    return false;
  }

  static bool write(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t column, const SpreadsheetCell& cell) {
    if (const auto* number = std::get_if<double>(&cell))
      return ok(worksheet_write_number(worksheet, row, column, *number, nullptr));
    return ok(worksheet_write_string(worksheet, row, column, std::get<QString>(cell).toUtf8().constData(), nullptr));
  }

  QByteArray m_workFolder;
  lxw_workbook* m_workbook = nullptr;
  lxw_format* m_bold = nullptr;
};

}  // namespace

bool writeSpreadsheet(const QString& path, const QList<SpreadsheetSheet>& sheets, const QString& workFolder,
                      const QHash<QString, QString>& properties) {
  // The writer opens its file by a byte path, which not every system reads as UTF-8; the work file has an ASCII name.
  QTemporaryFile work(QDir(workFolder).filePath(QStringLiteral("workbook-XXXXXX.xlsx")));
  if (!work.open()) return false;
  work.close();
  {
    Workbook workbook(QFile::encodeName(work.fileName()), QFile::encodeName(workFolder));
    for (const SpreadsheetSheet& sheet : sheets) {
      if (!workbook.add(sheet)) return false;
    }
    for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
      if (!workbook.setProperty(property.key(), property.value())) return false;
    }
    if (!workbook.close()) return false;
  }
  QFile::remove(path);
  if (!work.rename(path)) return false;
  work.setAutoRemove(false);
  return true;
}
