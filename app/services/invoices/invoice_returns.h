#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"
#include "core/errors.h"
#include "core/utils/date_time.h"
#include "services/invoices/invoice_kind.h"

struct LocalStore;

// Why a return or a cancellation was refused; nothing was written.
enum class ReturnRefusal {
  AlreadyReturned,         // a full return of an invoice already returned
  NotReturnable,           // missing, deleted, a quotation, or (for a line) its invoice returned
  QuantityTooLarge,        // more than the line's open quantity
  NothingToReturn,         // a quantity of 0 or below
  AlreadyCancelled,        // a cancellation of a deleted invoice
  ReturnedNotCancellable,  // a cancellation of an invoice returned in full
};

// Whether a cancellation of the invoice can be written: it is live and not returned in full. The screens offer the
// cancellation by this rule; the cancellation itself checks the same on the stored invoice.
template <typename Invoice>
bool isCancellable(const Invoice& invoice) {
  return !invoice.isDeleted && !invoice.isReturn;
}

class APP_EXPORT ReturnRefusedError : public AppError {
 public:
  explicit ReturnRefusedError(ReturnRefusal reason);
  ReturnRefusal reason() const { return m_reason; }

 private:
  ReturnRefusal m_reason;
};

// What the writing decided before the job: the moment, who does it, where stock goes back to when the invoice names
// no warehouse, and the decimals amounts are rounded to.
struct ReturnContext {
  DateTime now = DateTime::now();
  std::optional<QString> createdBy;
  std::optional<QString> createdByName;
  std::optional<QString> fallbackWarehouse;
  int decimals = 2;
};

// A return or cancellation as written.
template <typename Invoice>
struct ReturnOutcome {
  Invoice invoice;  // as stored afterwards
  // Product names of lines that named a product the catalogue no longer has: their stock could not move back.
  QStringList unresolvedProducts;
  // A partial return: the line's product name, the value returned, the part taken off the debt, the cash refunded.
  QString productName;
  double refund = 0;
  double fromDebt = 0;
  double cashRefund = 0;
};

// Each of these is one whole store transaction job, for sales and purchases alike. It reads the invoice again inside
// the job, refuses what cannot be done (ReturnRefusedError) before writing anything, and writes the stock, the vault
// rows, the flags and the balance marks together; the caller recalculates the marked balances after the commit.
// A return, full or partial, is recorded on the invoice with its time, the value it took back (its share of the
// discount included), the profit of it for a sale, and the cash it refunded (InvoiceReturn), so that figures count
// it on its own day.

// The open quantity of every line goes back (a sale) or out (a purchase), the amount still paid is refunded, and the
// invoice is marked returned, stamped (updated_at, returned_at) and its balance after refreshed.
template <typename Invoice>
ReturnOutcome<Invoice> writeFullReturn(LocalStore& store, const QString& invoiceId, const ReturnContext& context);

// `quantity` of one line, in the line's unit; its base units follow from the line's own carton factor. The value
// returned is the line's price times the quantity times the invoice's net share, (gross - discount) / gross of its
// open lines, which stays the same over every partial return since each one lowers the discount by its own share.
// The value is taken off the unpaid amount first, the rest is refunded in cash. `quantityText` is how the refund
// row's notes name the quantity.
template <typename Invoice>
ReturnOutcome<Invoice> writePartialReturn(LocalStore& store, const QString& lineId, double quantity,
                                          const QString& quantityText, const ReturnContext& context);

// As if the invoice had never been made: the open quantity of every line goes back, every vault row of the invoice
// (its payment rows and the refund rows of earlier partial returns) is archived, and the invoice is soft-deleted.
// An invoice returned in full is refused.
template <typename Invoice>
ReturnOutcome<Invoice> writeCancellation(LocalStore& store, const QString& invoiceId, const ReturnContext& context);
