#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"

// The products that invoice lines name, as the quantity formatter finds them: by id, else by trimmed, lower-cased
// name; first among the products added to it, then in its source (the inventory's list), remembering what it found
// there. It belongs to whoever formats (a document being laid out, a screen), so it holds one store's products and
// goes with its owner; nothing process-wide is left to clear at logout.
class APP_EXPORT ProductLookup {
 public:
  using Source = std::function<QList<ProductModel>()>;

  explicit ProductLookup(Source source = {});

  // Kept under its id and under its trimmed, lower-cased name.
  void add(const ProductModel& product);
  std::optional<ProductModel> find(const std::optional<QString>& id, const QString& name);
  void clear();

 private:
  Source m_source;
  QHash<QString, ProductModel> m_products;
};
