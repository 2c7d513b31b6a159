/*
 * Returns or cancels a saved sale through the repository. Each method builds two closures, one
 * that performs the write and one that words the success message from its result, and hands them
 * to m_job with a prefix for the failure message. Only checks on the sale or line itself are made
 * here, before the job starts; the right to sell is given to the job as a callback at
 * construction.
 */
#include "presentation/sales/returns/sale_returns.h"

#include <algorithm>

#include "services/invoices/invoice_returns.h"
#include "services/repository/local_repository.h"
#include "services/rules/partial_return_form.h"

// The callback for m_job needs this->maySell(), because the constructor's parameter of the same
// name hides the method and has already been moved into the base class.
SaleReturns::SaleReturns(LocalRepository& repository, std::function<bool()> maySell, CurrencyService* currency,
                         Navigator* navigator, ScreenController& till, QObject* parent)
    : SalesJob(nullptr, navigator, std::move(maySell), currency, parent),
      m_repository(repository),
      m_job(
          *this, till, [this] { return this->maySell(); },
          QStringLiteral("لم يُعثر على المنتجات التالية فلم تُرجع كمياتها إلى المخزون: ")) {}

namespace {

const QString kError = QStringLiteral("خطأ");

}  // namespace

// A sale that is already a return is refused before the job is involved, so its quantities are not
// taken back a second time.
QCoro::Task<bool> SaleReturns::returnSale(SaleModel sale) {
  if (sale.isReturn) {
    show(kError, QStringLiteral("هذه الفاتورة مسترجعة بالفعل"), Tone::Error);
    co_return false;
  }
  // Only the id goes into the closure; the rest of the passed sale plays no part in the write. The
  // success message takes the invoice number from the record the repository gives back.
  const QString id = sale.id.value_or(QString());
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, id] { return m_repository.returnSale(id, decimals()); };
  std::function<QString(const Written&)> success = [](const Written& returned) {
    return QStringLiteral("تم استرجاع الفاتورة رقم #") + returned.invoice.displayInvoiceNumber() +
           QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      m_job.write(std::move(write), std::move(success), QStringLiteral("حدث خطأ أثناء استرجاع الفاتورة: "));
  co_return co_await std::move(writing);
}

QCoro::Task<bool> SaleReturns::processItemPartialReturn(SaleItemModel line, QString unitMode, double quantity) {
  // Written as a negated comparison so that NaN is refused too; quantity <= 0 would let it
  // through.
  if (!(quantity > 0) || !line.id) co_return false;
  // The small margin absorbs binary rounding: 0.3 sold less 0.1 returned gives slightly under 0.2,
  // and returning 0.2 must still pass.
  if (quantity > line.quantity - line.returnedQuantity + 0.0001) {
    show(kError, QStringLiteral("الكمية المرتجعة أكبر من الكمية المتاحة"), Tone::Error);
    co_return false;
  }
  // A factor below 1 counts as 1. Two cartons of 12 give 24 base units, which serve only the
  // wording of quantityText; the repository is given the quantity in the line's own unit.
  const int factor = line.isSubUnit ? std::max(line.conversionFactor, 1) : 1;
  const QString quantityText = PartialReturnForm::quantityText(unitMode, quantity, quantity * factor, line.unit);
  const QString lineId = *line.id;
  const QString productName = line.productName;
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, lineId, quantity, quantityText] {
    return m_repository.returnSaleLine(lineId, quantity, quantityText, decimals());
  };
  std::function<QString(const Written&)> success = [quantityText, productName](const Written&) {
    return QStringLiteral("تم إرجاع ") + quantityText + QStringLiteral(" من ") + productName + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      m_job.write(std::move(write), std::move(success), QStringLiteral("فشل في إكمال العملية: "));
  co_return co_await std::move(writing);
}

// Makes no check of its own on the sale's state; what the job and the repository refuse is
// reported with the prefix given below.
QCoro::Task<bool> SaleReturns::deleteSale(SaleModel sale) {
  const QString id = sale.id.value_or(QString());
  // GCC 12: closures and job named first.
  std::function<QCoro::Task<Written>()> write = [this, id] { return m_repository.cancelSale(id); };
  std::function<QString(const Written&)> success = [](const Written& cancelled) {
    return QStringLiteral("تم حذف الفاتورة رقم ") + cancelled.invoice.displayInvoiceNumber() + QStringLiteral(" بنجاح");
  };
  QCoro::Task<bool> writing =
      m_job.write(std::move(write), std::move(success), QStringLiteral("حدث خطأ أثناء حذف الفاتورة: "));
  co_return co_await std::move(writing);
}
