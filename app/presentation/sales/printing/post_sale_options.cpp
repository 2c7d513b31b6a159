/*
 * Offers what can be done with a sale once it is saved: print it on the roll or as A4, or send it
 * as a WhatsApp text. Printing goes through the sales controller's printing object as detached
 * tasks, while the message is built here from the sale, customer and lines held since
 * construction. The controller, navigator and link opener are weak pointers, so each is tested
 * before use.
 */
#include "presentation/sales/printing/post_sale_options.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/phone_helper.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"
#include "services/documents/pdf_service.h"
#include "services/settings/currency_service.h"

PostSaleOptions::PostSaleOptions(SalesController& sales, SaleModel sale, std::optional<PersonModel> customer,
                                 QList<SaleItemModel> lines, CurrencyService* currency, Navigator* navigator,
                                 LinkOpener* links, QObject* parent)
    : QObject(parent),
      m_sales(&sales),
      m_sale(std::move(sale)),
      m_customer(std::move(customer)),
      m_lines(std::move(lines)),
      m_symbol(currency ? currency->currencySymbol() : QString()),
      m_navigator(navigator),
      m_links(links) {}

QString PostSaleOptions::invoiceText() const {
  return QStringLiteral("فاتورة رقم #") + m_sale.displayInvoiceNumber();
}

// The print takes the sale by value, so the running task holds its own copy and does not need this
// dialog to stay open.
void PostSaleOptions::printThermal() {
  if (m_sales)
    detach(m_sales->printing()->printThermalInvoice(m_sale), lcUi(), QStringLiteral("The post-sale thermal print"));
}

void PostSaleOptions::printA4() {
  if (m_sales) detach(m_sales->printing()->printSaleInvoice(m_sale), lcUi(), QStringLiteral("The post-sale A4 print"));
}

QString PostSaleOptions::whatsAppUrl() const {
  // A sale without a customer has no phone to send to; sendWhatsApp treats the empty result as a
  // refusal.
  if (!m_customer) return {};
  // The balance the sale stored, as its invoices print it.
  const std::optional<double> previous =
      m_sales ? m_sales->printing()->computePreviousBalance(m_customer, m_sale) : std::nullopt;
  const QString message = PdfService::getSaleInvoiceText(m_customer, m_lines, previous, m_sale, m_symbol);
  return PhoneHelper::getWhatsAppUrl(m_customer->phone, message);
}

void PostSaleOptions::sendWhatsApp() {
  const QString url = whatsAppUrl();
  // Covers both a missing customer and an unusable phone, with one message for the two.
  if (url.isEmpty()) {
    showError(QStringLiteral("تنبيه"), QStringLiteral("لا يوجد رقم هاتف صالح للعميل لإرسال الفاتورة"));
    return;
  }
  // A missing link opener is reported like a failed open, so the press does not end silently.
  if (!m_links || !m_links->open(QUrl(url)))
    showError(QStringLiteral("خطأ"), QStringLiteral("لا يمكن فتح تطبيق واتساب"));
}

void PostSaleOptions::showError(const QString& title, const QString& message) {
  if (m_navigator)
    m_navigator->showSnackbar({.title = title, .message = message, .tone = SnackbarRequest::Tone::Error});
}
