#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"

// The products that invoice lines name, as the quantity formatter finds them: by id, else by trimmed, lower-cased
// name; first among the products added to it, then through its source (the point of sale's catalogue, which finds
// them by its indexes), remembering what it found there. It belongs to whoever formats (a document being laid out, a
// screen), so it holds one store's products and goes with its owner; nothing process-wide is left to clear at logout.
class APP_EXPORT ProductLookup {
 public:
  // Finds a line's product as ProductIndex::ofLine does.
  using Source = std::function<std::optional<ProductModel>(const std::optional<QString>& id, const QString& name)>;

  explicit ProductLookup(Source source = {});

  // Kept under its id and under its trimmed, lower-cased name.
  void add(const ProductModel& product);
  std::optional<ProductModel> find(const std::optional<QString>& id, const QString& name);
  void clear();

 private:
  Source m_source;
  QHash<QString, ProductModel> m_products;
};
