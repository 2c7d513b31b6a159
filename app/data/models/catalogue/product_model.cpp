/*
 * Reads a product from a JSON map or stored fields through one template, writes it back as a map,
 * and makes edited copies with a new stock figure. Reading takes in more than writing puts out:
 * the sync id and the creator's name do not return to the map.
 */
#include "data/models/catalogue/product_model.h"

#include "data/models/record_map.h"

using namespace RecordMap;

namespace {

// The full name of the embedded creator row; the row must be a map and the name a text when they are present.
template <typename Map>
std::optional<QString> creatorFullName(const Map& map) {
  const auto creator = strictObject(map, "creator");
  // No embedded creator row is an ordinary case and simply leaves the name unset.
  if (!creator) return std::nullopt;
  return strictText(*creator, "full_name");
}

// The one reader of the record, for its map and for its stored document's fields alike.
template <typename Map>
ProductModel read(const Map& map) {
  // Product and supplier ids use text, while barcode, unit and most other texts use strictText, so
  // changing one reader for the other changes which value types a row may carry. The category gets
  // its fallback here because the struct's own default is empty.
  return ProductModel{
      .id = text(map, "id"),
      .name = strictText(map, "name", QString()),
      .price = amount(map, "price"),
      .costPrice = amount(map, "cost_price"),
      .stock = amount(map, "stock"),
      .category = strictText(map, "category", QStringLiteral("عام")),
      .unit = strictText(map, "unit"),
      .barcode = strictText(map, "barcode"),
      .supplierId = text(map, "supplier_id"),
      .imageUrl = strictText(map, "image_url"),
      .syncId = strictText(map, "sync_id"),
      .updatedAt = strictDate(map, "updated_at"),
      .expiryDate = strictDate(map, "expiry_date"),
      .isDeleted = strictFlag(map, "is_deleted", false),
      .createdBy = strictText(map, "created_by"),
      .creatorName = creatorFullName(map),
      .priceWholesale = amount(map, "price_wholesale"),
      .priceHalfWholesale = amount(map, "price_half_wholesale"),
      .subUnitName = text(map, "sub_unit_name"),
      .conversionFactor = factor(map, "conversion_factor"),
      .isSubUnit = strictFlag(map, "is_sub_unit", false),
      .subUnitPrice = amount(map, "sub_unit_price"),
  };
}

}  // namespace

ProductModel ProductModel::fromMap(const QJsonObject& map) {
  return read(map);
}

ProductModel ProductModel::fromStored(const StoredFields& fields) {
  return read(fields);
}

// A product read back from this map has no syncId or creatorName, so a round trip is not a full
// copy.
QJsonObject ProductModel::toMap() const {
  QJsonObject map{
      {"name", name},
      {"price", price},
      {"cost_price", costPrice},
      {"stock", stock},
      {"category", category},
      {"unit", orNull(unit)},
      {"barcode", orNull(barcode)},
      {"supplier_id", orNull(supplierId)},
      {"image_url", orNull(imageUrl)},
      {"updated_at", isoOrNow(updatedAt)},
      {"expiry_date", orNull(expiryDate)},
      {"is_deleted", isDeleted},
      {"price_wholesale", priceWholesale},
      {"price_half_wholesale", priceHalfWholesale},
      {"sub_unit_name", orNull(subUnitName)},
      {"conversion_factor", conversionFactor},
      {"is_sub_unit", isSubUnit},
      {"sub_unit_price", subUnitPrice},
  };
  // Unlike the unit, barcode or supplier, which keep their keys when unset, these two are left
  // out.
  putWhenSet(map, "id", id);
  putWhenSet(map, "created_by", createdBy);
  return map;
}

// The stock is always replaced, even when only another field changes: to change the price of a
// product with 12 in stock, the caller must pass 12 again. The image, sync id, creator, isSubUnit
// and subUnitPrice have no counterpart in ProductChanges and carry over as they are.
ProductModel ProductModel::copyWith(double newStock, const ProductChanges& changes) const {
  ProductModel copy = *this;
  copy.stock = newStock;
  if (changes.barcode) copy.barcode = changes.barcode;
  if (changes.category) copy.category = *changes.category;
  if (changes.conversionFactor) copy.conversionFactor = *changes.conversionFactor;
  if (changes.costPrice) copy.costPrice = *changes.costPrice;
  if (changes.expiryDate) copy.expiryDate = changes.expiryDate;
  // This must come after the expiry assignment: when a change holds both a new date and
  // clearsExpiry, the clearing wins.
  if (changes.clearsExpiry) copy.expiryDate.reset();
  // The test is for presence, so a change holding false is applied and brings a deleted product
  // back.
  if (changes.isDeleted) copy.isDeleted = *changes.isDeleted;
  if (changes.name) copy.name = *changes.name;
  if (changes.price) copy.price = *changes.price;
  if (changes.priceHalfWholesale) copy.priceHalfWholesale = *changes.priceHalfWholesale;
  if (changes.priceWholesale) copy.priceWholesale = *changes.priceWholesale;
  if (changes.subUnitName) copy.subUnitName = changes.subUnitName;
  if (changes.supplierId) copy.supplierId = changes.supplierId;
  if (changes.unit) copy.unit = changes.unit;
  if (changes.updatedAt) copy.updatedAt = changes.updatedAt;
  return copy;
}
