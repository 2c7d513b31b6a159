#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"

// One list of products found by id or by name without a walk of the list: each key gives its first product in the
// list's order. Each index is built at its first look-up, once per list, on the thread that owns the list.
class APP_EXPORT ProductIndex {
 public:
  ProductIndex() = default;
  explicit ProductIndex(QList<ProductModel> products) : m_products(std::move(products)) {}

  const QList<ProductModel>& products() const { return m_products; }

  const ProductModel* byId(const QString& id) const;
  // Exactly this name.
  const ProductModel* byName(const QString& name) const;
  // This name, blanks around it and case aside (nameKey).
  const ProductModel* byNameKey(const QString& name) const;
  // This barcode, blanks around it aside.
  const ProductModel* byBarcode(const QString& code) const;
  // This barcode, blanks around it and case aside; held by another product than the one of `otherThanId` when given
  // (two products share a code only after an offline race: the second holder's index is built at the first such ask).
  const ProductModel* byBarcodeKey(const QString& code, const std::optional<QString>& otherThanId = {}) const;
  // How an invoice line names its product: by its id when that finds one, else by its name, blanks and case aside.
  const ProductModel* ofLine(const std::optional<QString>& id, const QString& name) const;

  // The name trimmed and lower-cased.
  static QString nameKey(const QString& name) { return name.trimmed().toLower(); }

 private:
  using Positions = QHash<QString, qsizetype>;
  const ProductModel* at(std::optional<Positions>& index, QString (*keyOf)(const ProductModel&),
                         const QString& key) const;

  QList<ProductModel> m_products;
  mutable std::optional<Positions> m_ids;
  mutable std::optional<Positions> m_names;
  mutable std::optional<Positions> m_nameKeys;
  mutable std::optional<Positions> m_barcodes;
  mutable std::optional<Positions> m_barcodeKeys;
  mutable std::optional<Positions> m_secondBarcodeKeys;  // the second product of a code that two hold
};
