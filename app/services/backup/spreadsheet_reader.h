#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <stdexcept>

#include "app_export.h"

// A sheet as read: rows by position from the first (row 1 is index 0), each row's cells by column, a cell that
// holds nothing being none. Rows and cells the file leaves out are empty or none. A cell that holds a date (a number
// shown in a date or time format) reads as the date in ISO form, "2024-01-15" or "2024-01-15 08:30:00", and is
// listed among the dates.
struct APP_EXPORT SpreadsheetTable {
  QString name;
  QList<QList<std::optional<QString>>> rows;
  QSet<std::pair<int, int>> dates;  // (row index, column) of each date cell

  bool isDate(int row, int column) const { return dates.contains({row, column}); }
};

struct APP_EXPORT SpreadsheetBook {
  QList<SpreadsheetTable> sheets;      // in the workbook's order
  QHash<QString, QString> properties;  // the custom document properties, by name
};

// Bounds on what a read takes in, so a hostile or broken file cannot exhaust memory.
struct APP_EXPORT SpreadsheetLimits {
  qint64 archiveBytes = 64LL * 1024 * 1024;
  qint64 unpackedBytes = 512LL * 1024 * 1024;  // every part read, added up
  int rows = 200'000;                          // per sheet
};

// Why a workbook could not be read; what() is for the log.
class APP_EXPORT SpreadsheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an xlsx workbook (Office Open XML). Numbers come back as text without an exponent, so a 13-digit barcode
// stored as a number reads as its digits. Anything else (the old binary format, OpenDocument, an encrypted file, a
// damaged archive) or a file beyond the limits throws SpreadsheetError.
APP_EXPORT SpreadsheetBook readSpreadsheet(const QByteArray& bytes, const SpreadsheetLimits& limits = {});
