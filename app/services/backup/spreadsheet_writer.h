#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

#include "app_export.h"

// A cell of a written sheet: a text, or a number stored as a number.
using SpreadsheetCell = std::variant<QString, double>;

struct APP_EXPORT SpreadsheetSheet {
  QString name;
  QStringList headers;  // row 1
  QList<QList<SpreadsheetCell>> rows;
};

// Writes the sheets, in order and right to left with bold headers, as an xlsx workbook at `path` (replacing a file
// there). The workbook is encoded into a file of its own in `workFolder` first and moved to `path` only when it is
// whole, so a failure leaves nothing at `path`. `properties` become the workbook's custom text properties. False
// when the workbook cannot be encoded.
APP_EXPORT bool writeSpreadsheet(const QString& path, const QList<SpreadsheetSheet>& sheets, const QString& workFolder,
                                 const QHash<QString, QString>& properties = {});
