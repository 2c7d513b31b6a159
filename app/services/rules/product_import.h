#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/product_model.h"

// One product row of an imported workbook: its name and every field whose cell held a valid value. A field left
// unset is one the file does not hold (no column, an empty cell or a value that could not be read).
struct APP_EXPORT ProductImportRow {
  int row = 0;  // the sheet's row number, from 1
  QString name;
  ProductChanges fields;  // category, prices, unit and barcode; name is the row's own
  std::optional<double> stock;
};

// What an import hands the repository.
struct APP_EXPORT ProductImport {
  QList<ProductImportRow> rows;
  // When the workbook was exported: a stored product whose stock moved after it keeps its stock.
  std::optional<DateTime> exportedAt;
  // Whether stock cells apply to products already stored (asked when the file carries no export time).
  bool applyStoredStock = true;
};

struct APP_EXPORT ProductImportOutcome {
  int added = 0;
  int updated = 0;
  // The products whose stock cell was not applied because their stock moved after the export, in file order.
  QStringList movedStock;
};

namespace ProductImportRules {

inline const QString kDefaultCategory = QStringLiteral("عام");
inline const QString kDefaultUnit = QStringLiteral("قطعة");

// The record an imported row writes: the matched product with the row's fields over it (its stock untouched), or a
// new product with the defaults for what the row lacks and the row's stock.
APP_EXPORT ProductModel merged(const std::optional<ProductModel>& match, const ProductImportRow& row);

}  // namespace ProductImportRules

// The products an import matches rows against: by name (trimmed, lower-cased), else by barcode (the same, a blank
// one never matching). A product added later under a key replaces the earlier one, so a second row of the same name
// updates what the first wrote.
class APP_EXPORT ProductImportIndex {
 public:
  explicit ProductImportIndex(const QList<ProductModel>& products = {});

  void add(const ProductModel& product);
  std::optional<ProductModel> match(const ProductImportRow& row) const;

 private:
  QHash<QString, ProductModel> m_byName;
  QHash<QString, ProductModel> m_byBarcode;
};
