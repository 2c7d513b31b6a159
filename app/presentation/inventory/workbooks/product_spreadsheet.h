#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "services/backup/spreadsheet_reader.h"
#include "services/backup/spreadsheet_writer.h"
#include "services/rules/product_import.h"

// The product catalogue's workbook, written by an export and read by an import: one sheet, seven columns.
namespace ProductSpreadsheet {

inline const QString kSheetName = QStringLiteral("المخزون");
// The custom property that carries the export's time (UTC, ISO 8601 with milliseconds): stock that moved after it
// is not overwritten by an import of the file.
inline const QString kExportedAtProperty = QStringLiteral("zelmora_exported_at");
// How many rows from the top of a sheet are searched for the header row.
inline constexpr int kHeaderSearchRows = 10;

APP_EXPORT QStringList headers();
// The sheet of every product given, in their order: names, categories, prices and stock as numbers, unrounded.
APP_EXPORT SpreadsheetSheet sheetOf(const QList<ProductModel>& products);

// A workbook read for an import.
struct APP_EXPORT Reading {
  ProductImport import;    // the product rows of every sheet, in order, and the export's time
  QList<int> skippedRows;  // rows that hold values but no name
  int invalidCells = 0;    // cells whose value could not be read: the product keeps what it has
  QList<int> invalidRows;  // the rows holding them
};

// The product rows of every sheet. A sheet's columns come from the header row, the first of its first ten rows
// that holds "الاسم" (headers found in the rows above it count too); without one, the export's order applies from
// the first row. Numbers are read as typed amounts are (Arabic-Indic digits, no grouping, nothing but a number). No
// field is a date: a date cell is refused with its row (a row whose name is a date is skipped). A barcode written as
// a whole number with a fraction of zeros ("123456789014.0") is its digits.
APP_EXPORT Reading readProducts(const SpreadsheetBook& book);

// Writes the export of `products` into `folder` (the file named by the export's time `now`, which the workbook
// records) and gives its path; throws when it cannot be written.
APP_EXPORT QString writeExport(const QList<ProductModel>& products, const QString& folder, const QDateTime& now);
// Reads the workbook at `path` for an import, refusing a file over the archive's cap before reading it into memory;
// throws SpreadsheetError when it cannot be read.
APP_EXPORT Reading readFile(const QString& path);

// The summary shown when an import ends.
APP_EXPORT QString summary(const ProductImportOutcome& outcome, const Reading& reading);

}  // namespace ProductSpreadsheet
