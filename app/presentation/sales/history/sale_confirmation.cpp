/*
 * Builds the three questions that can be asked about a sale and runs the work behind the one
 * confirmed. Each factory pairs its texts with a lambda, and nothing is done to the sale until
 * confirm() hands that lambda to the base class's submitWrite() as a detached task. The lambdas
 * hold a copy of the sale and a guarded pointer to the controller, since they run long after the
 * factory has returned.
 */
#include "presentation/sales/history/sale_confirmation.h"

#include <QPointer>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/sales/pos/sales_controller.h"

namespace {
// Red marks the two questions that undo a sale, orange the edit.
const QString kRed = QStringLiteral("#EF4444");
const QString kOrange = QStringLiteral("#F59E0B");
}  // namespace

SaleConfirmation::SaleConfirmation(Texts texts, Write action, QObject* parent)
    : DialogSubmission(parent), m_texts(std::move(texts)), m_action(std::move(action)) {}

SaleConfirmation* SaleConfirmation::fullReturn(const SaleModel& sale, SalesController* sales) {
  // The named fields must stay in the order Texts declares them, or this does not compile. If the
  // controller has gone by the time of confirming, notWritten() is the result instead of a call.
  return new SaleConfirmation(
      {.title = QStringLiteral("تأكيد الاسترجاع"),
       .subtitle = QStringLiteral("فاتورة رقم: #") + sale.displayInvoiceNumber(),
       .message = QStringLiteral("هل ترغب حقاً في استرجاع هذه الفاتورة بالكامل؟"),
       .note = QStringLiteral(
           "سيتم إرجاع كافة أصناف الفاتورة للمخزون، واسترداد المبلغ المدفوع من الخزينة، وتحديث حساب العميل."),
       .noteIsWarning = true,
       .confirmText = QStringLiteral("نعم، استرجاع"),
       .colour = kRed,
       .icon = QStringLiteral("\ue166")},
      [sales = QPointer(sales), sale] { return sales ? sales->returns()->returnSale(sale) : notWritten(); });
}

// Confirming loads the sale into the cart instead of returning or deleting it. The subtitle is
// left empty and the note keeps its default of not being a warning.
SaleConfirmation* SaleConfirmation::edit(const SaleModel& sale, SalesController* sales) {
  return new SaleConfirmation(
      {.title = QStringLiteral("تعليمات تعديل الفاتورة"),
       .message = QStringLiteral(
           "عند الضغط على متابعة، سيتم نقل محتويات هذه الفاتورة إلى شاشة البيع النشطة. يمكنك تعديل الكميات، إضافة "
           "أصناف جديدة، أو حذف أصناف. بعد الانتهاء، قم بإتمام العملية ليتم تحديث الفاتورة الأصلية."),
       .note = QStringLiteral("ملاحظة: سيتم إلغاء أي أصناف موجودة حالياً في سلة البيع قبل البدء بالتعديل."),
       .confirmText = QStringLiteral("متابعة التعديل"),
       .colour = kOrange,
       .icon = QStringLiteral("\ue3c9")},
      [sales = QPointer(sales), sale] { return sales ? sales->cartImport()->loadSaleForEdit(sale) : notWritten(); });
}

// There is no note here, so the message itself has to name the effects on money and stock.
SaleConfirmation* SaleConfirmation::cancel(const SaleModel& sale, SalesController* sales) {
  return new SaleConfirmation(
      {.title = QStringLiteral("تأكيد الحذف"),
       .message = QStringLiteral("هل أنت متأكد من إلغاء وأرشفة هذه الفاتورة؟ وسيتم عكس كافة تأثيراتها المالية "
                                 "والمخزنية وإعادة الأصناف للمخزن."),
       .confirmText = QStringLiteral("حذف نهائياً"),
       .colour = kRed,
       .icon = QStringLiteral("\ue16c")},
      [sales = QPointer(sales), sale] { return sales ? sales->returns()->deleteSale(sale) : notWritten(); });
}

// m_action is not moved from, so the same question can be confirmed again after a refusal.
void SaleConfirmation::confirm() {
  detach(submitWrite(m_action), lcUi(), QStringLiteral("SaleConfirmation"));
}
