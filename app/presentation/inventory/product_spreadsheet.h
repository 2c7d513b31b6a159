#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "services/backup/spreadsheet_writer.h"

// The product catalogue's workbook, written by an export and read by an import: one sheet, seven columns.
namespace ProductSpreadsheet {

inline const QString kSheetName = QStringLiteral("المخزون");
// The custom property that carries the export's time (UTC, ISO 8601 with milliseconds): stock that moved after it
// is not overwritten by an import of the file.
inline const QString kExportedAtProperty = QStringLiteral("zelmora_exported_at");

APP_EXPORT QStringList headers();
// The sheet of every product given, in their order: names, categories, prices and stock as numbers, unrounded.
APP_EXPORT SpreadsheetSheet sheetOf(const QList<ProductModel>& products);

}  // namespace ProductSpreadsheet
