/*
 * Builds one list card for each saved quotation and carries out what the list asks for on one of
 * them, addressed by its id. The data stays with the quotations controller: each action looks the
 * id up there again instead of keeping a copy beside the card. A change of the quotations or of
 * the currency raises cardsChanged, which rebuilds the whole card list. Printing, converting and
 * deleting are coroutines started through detach, so calls from QML return without a result.
 */
#include "presentation/sales/quotations/quotations_view_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/quotations/quotation_details_state.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

QuotationsViewState::QuotationsViewState(QuotationScreenServices services, QObject* parent)
    : QObject(parent),
      m_quotations(services.quotations),
      m_currency(services.currency),
      m_settings(services.settings),
      m_navigator(services.navigator),
      m_repository(services.repository) {
  if (m_quotations)
    connect(m_quotations, &QuotationsController::quotationsChanged, this, &QuotationsViewState::cardsChanged);
  if (m_currency) connect(m_currency, &CurrencyService::currencyChanged, this, &QuotationsViewState::cardsChanged);
  // The object listens to its own signal, so both services above need only raise cardsChanged. The
  // direct call that follows fills the cards before a first signal has come.
  connect(this, &QuotationsViewState::cardsChanged, this, &QuotationsViewState::showCards);
  showCards();
}

void QuotationsViewState::componentComplete() {
  if (m_quotations) detach(m_quotations->loadOnce(), lcUi(), QStringLiteral("QuotationsView load"));
}

// The list is built anew on each call and keeps the controller's order. Without a controller the
// model is given an empty list, and a quotation without an id gets a card with an empty invoiceId.
void QuotationsViewState::showCards() {
  QList<InvoiceCard> cards;
  if (m_quotations)
    for (const SaleModel& quotation : m_quotations->savedQuotations())
      cards << InvoiceCard{.invoiceId = quotation.id.value_or(QString()),
                           .title = QStringLiteral("عرض سعر ") + quotation.displayInvoiceNumber(),
                           .date = m_settings ? m_settings->formatDateTime(quotation.date)
                                              : SmartFormatter::screenDateTime(quotation.date),
                           .amount = amount(quotation.total),
                           .items = QString::number(quotation.itemsCount) + QStringLiteral(" أصناف")};
  m_cards.setCards(std::move(cards));
}

// Returns a copy, so a caller may hold it across a co_await while the controller reloads. A stored
// quotation that has no id never equals the given text, not even an empty one.
std::optional<SaleModel> QuotationsViewState::quotation(const QString& id) const {
  if (!m_quotations) return std::nullopt;
  for (const SaleModel& quotation : m_quotations->savedQuotations())
    if (quotation.id == id) return quotation;
  return std::nullopt;
}

void QuotationsViewState::create() {
  if (m_navigator) m_navigator->pushScreen(QStringLiteral("QuotationCreateView"));
}

void QuotationsViewState::openDetails(const QString& id) {
  const std::optional<SaleModel> found = quotation(id);
  if (!found || !m_navigator) return;
  auto* details = new QuotationDetailsState(*found, {m_quotations, m_currency, m_settings, m_navigator, m_repository});
  m_navigator->showBottomSheet(QStringLiteral("QuotationDetailsSheet"),
                               {{QStringLiteral("details"), QVariant::fromValue(details)},
                                {QStringLiteral("quotations"), QVariant::fromValue(this)}});
}

void QuotationsViewState::printA4(const QString& id) {
  // A found quotation implies that m_quotations is set, since quotation() finds nothing without
  // it; the call below therefore needs no check of its own.
  if (const std::optional<SaleModel> found = quotation(id))
    detach(m_quotations->printQuotation(*found), lcUi(), QStringLiteral("Quotation A4 print"));
}

void QuotationsViewState::printThermal(const QString& id) {
  if (const std::optional<SaleModel> found = quotation(id))
    detach(m_quotations->printThermalQuotation(*found), lcUi(), QStringLiteral("Quotation thermal print"));
}

void QuotationsViewState::convert(const QString& id) {
  detach(convertToSale(id), lcUi(), QStringLiteral("Quotation to sale"));
}

// The id is taken by value because the coroutine's frame must own it: the reference convert()
// received may be gone once this suspends.
QCoro::Task<> QuotationsViewState::convertToSale(QString id) {
  const std::optional<SaleModel> found = quotation(id);
  if (!found) co_return;
  // Closing the list can destroy this object during the await, so from there on only locals are
  // read; this guard stands in for the member.
  QPointer<Navigator> navigator = m_navigator;
  // The point of sale closes the top route (this list) when it takes the lines.
  QCoro::Task<bool> converted = m_quotations->convertToSale(*found);
  const bool imported = co_await std::move(converted);
  if (imported && navigator)
    navigator->showSnackbar(QStringLiteral("نجاح"), QStringLiteral("تم استيراد العناصر إلى سلة المبيعات"),
                            QStringLiteral("success"));
}

void QuotationsViewState::askDelete(const QString& id) {
  detach(confirmDelete(id), lcUi(), QStringLiteral("Quotation delete"));
}

QCoro::Task<> QuotationsViewState::confirmDelete(QString id) {
  if (!m_navigator || !m_quotations) co_return;
  // Guarded in a local for the same reason: the screen may be gone by the time the dialog is
  // answered.
  QPointer<QuotationsController> quotations = m_quotations;
  QCoro::Task<QVariant> asked =
      m_navigator->openDialog(QStringLiteral("ConfirmDialog"),
                              {{QStringLiteral("title"), QStringLiteral("تأكيد الحذف")},
                               {QStringLiteral("message"), QStringLiteral("هل أنت متأكد من حذف عرض السعر هذا؟")},
                               {QStringLiteral("confirmText"), QStringLiteral("حذف")},
                               {QStringLiteral("destructive"), true}});
  const QVariant answer = co_await std::move(asked);
  // An invalid QVariant also reads as false, so without a true answer nothing is deleted.
  if (answer.toBool() && quotations)
    detach(quotations->deleteQuotation(id), lcUi(), QStringLiteral("QuotationsController deleteQuotation"));
}

QString QuotationsViewState::amount(double value) const {
  return SmartFormatter::formatAmount(value, m_currency ? m_currency->currencySymbol() : QString());
}
