#pragma once

#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/sale_item_model.h"

// The partial return of one invoice line (sale or purchase) as its dialog asks for it: how much is left, in the
// line's unit or in pieces for a carton line, the most that may be returned, the money it brings back, and the
// check of a typed quantity. A carton line uses the factor it was sold or bought with; the product's current factor
// only stands in for lines written before lines kept their own.
struct APP_EXPORT ReturnableLine {
  double quantity = 0;  // in the line's unit
  double returnedQuantity = 0;
  double price = 0;  // per the line's unit: the sale price, or the purchase cost
  bool isSubUnit = false;
  int lineFactor = 1;
  std::optional<QString> lineUnit;
  std::optional<ProductModel> product;

  static ReturnableLine ofSale(const SaleItemModel& line, std::optional<ProductModel> product);
  static ReturnableLine ofPurchase(const PurchaseItemModel& line, std::optional<ProductModel> product);
};

class APP_EXPORT PartialReturnForm {
 public:
  enum class Mode { SubUnit, BaseUnit };  // the line's own unit, or pieces
  static constexpr double kTolerance = 0.0001;

  struct Confirmed {
    QString unitMode;     // "subUnit" or "baseUnit"
    double lineQuantity;  // in the line's unit
    double baseQuantity;  // in pieces
  };

  explicit PartialReturnForm(ReturnableLine line);

  bool isCartonLine() const { return m_factor > 1; }
  int factor() const { return m_factor; }
  QString cartonLabel() const;
  QString pieceLabel() const;
  double remaining() const;
  double remainingPieces() const;

  // A carton line with less than one carton left opens in pieces.
  Mode initialMode() const;
  double maximum(Mode mode) const;
  QString unitLabel(Mode mode) const;
  double unitPrice(Mode mode) const;
  // The money the typed quantity brings back (before any invoice discount).
  double estimate(Mode mode, const QString& typed) const;
  // What may be returned ("الكمية المتاحة للإرجاع: ..."), and for a carton line the equivalence in the other unit.
  QString available(Mode mode) const;
  QString equivalence(Mode mode) const;

  // The quantity typed, trimmed; unreadable text counts as 0.
  static double entered(const QString& typed);
  // The quantities to return, or none when the typed quantity is not above 0 or beyond the maximum.
  std::optional<Confirmed> confirm(Mode mode, const QString& typed) const;
  // The quantity returned as the refund row and the message name it: the pieces counted, exactly ("15 قطعة"), or
  // the quantity in the line's own unit.
  static QString quantityText(const QString& unitMode, double lineQuantity, double baseQuantity,
                              const std::optional<QString>& lineUnit);
  // "يرجى إدخال كمية صحيحة بين 1 و 24.0 قطعة".
  QString refusal(Mode mode) const;

 private:
  ReturnableLine m_line;
  int m_factor;
};
