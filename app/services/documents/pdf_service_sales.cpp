#include "core/errors.h"
#include "core/utils/formatters.h"
#include "services/documents/pdf_service.h"

namespace {

// The sale documents are laid out by the documents' own work; until then their entry points say so.
const QString kNotLaidOut = QStringLiteral("طباعة فواتير المبيعات غير متاحة بعد");

QString amountText(double amount, const QString& symbol) {
  return SmartFormatter::format(amount) + u' ' + symbol;
}

}  // namespace

QCoro::Task<void> PdfService::generateSaleInvoice(std::optional<PersonModel>, QList<SaleItemModel>, SaleModel,
                                                  std::optional<double>) {
  throw AppError(kNotLaidOut);
  co_return;
}

QCoro::Task<QByteArray> PdfService::generateThermalSaleReceipt(std::optional<PersonModel>, QList<SaleItemModel>,
                                                               std::optional<double>, SaleModel) {
  throw AppError(kNotLaidOut);
  co_return QByteArray();
}

QString PdfService::getSaleInvoiceText(const std::optional<PersonModel>& customer, const QList<SaleItemModel>& lines,
                                       std::optional<double> previousBalance, const SaleModel& sale,
                                       const QString& currencySymbol) {
  const QString rule = QString(26, u'-');
  QString text = QStringLiteral("فاتورة مبيعات رقم: ") + sale.id.value_or(QString()) + u'\n';
  text += QStringLiteral("التاريخ: ") + SmartFormatter::formatDateTime(sale.date) + u'\n';
  if (customer) {
    text += QStringLiteral("العميل: ") + customer->name + u'\n';
    if (!customer->phone.isEmpty()) text += QStringLiteral("الهاتف: ") + customer->phone + u'\n';
  }
  text += rule + u'\n';
  for (const SaleItemModel& line : lines)
    text += line.productName + QStringLiteral(" | ") + SmartFormatter::formatDecimal(line.quantity) +
            QStringLiteral(" x ") + SmartFormatter::format(line.price) + QStringLiteral(" = ") +
            amountText(line.quantity * line.price, currencySymbol) + u'\n';
  text += rule + u'\n';
  text += QStringLiteral("الإجمالي: ") + amountText(sale.total + sale.discount, currencySymbol) + u'\n';
  if (sale.discount > 0) text += QStringLiteral("الخصم: ") + amountText(sale.discount, currencySymbol) + u'\n';
  text += QStringLiteral("الصافي: ") + amountText(sale.total, currencySymbol) + u'\n';
  // Balances as the sale stored them; nothing is worked out from today's balance, and a quotation has none.
  if (!sale.isQuotation && previousBalance) {
    text += QStringLiteral("رصيد سابق: ") + amountText(*previousBalance, currencySymbol) + u'\n';
    text += QStringLiteral("مدفوع: ") + amountText(sale.amountPaid, currencySymbol) + u'\n';
    const double current = sale.balanceAfter.value_or(*previousBalance + sale.total - sale.amountPaid);
    text += QStringLiteral("الرصيد الحالي: ") + amountText(current, currencySymbol) + u'\n';
  }
  return text;
}
