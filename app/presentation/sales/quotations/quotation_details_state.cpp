/*
 * Fills the details sheet of one quotation. The constructor starts a single detached load, which
 * reads the lines, then the customer, turns the lines into display rows and emits loaded once at
 * the end. Date, validity and total texts are formatted from the quotation held by the object, so
 * they do not depend on that load.
 */
#include "presentation/sales/quotations/quotation_details_state.h"

#include <QPointer>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/sales/quotations/quotations_controller.h"
#include "services/repository/local_repository.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"

QuotationDetailsState::QuotationDetailsState(SaleModel quotation, QuotationScreenServices services, QObject* parent)
    : QObject(parent), m_quotation(std::move(quotation)), m_services(services) {
  detach(load(), lcUi(), QStringLiteral("QuotationDetails"));
}

QCoro::Task<> QuotationDetailsState::load() {
  // The sheet can be destroyed during either read, so members are used after a wait only once self
  // has been tested.
  const AliveGuard self(this);
  QPointer<QuotationsController> quotations = m_services.quotations;
  LocalRepository* repository = m_services.repository;
  QList<SaleItemModel> lines;
  std::optional<PersonModel> customer;
  try {
    if (quotations && m_quotation.id) lines = co_await quotations->getSaleItems(*m_quotation.id);
    if (self && repository && m_quotation.customerId)
      customer = co_await repository->getPerson(*m_quotation.customerId);
  } catch (const std::exception& error) {
    // A failed read is only logged. Failing on the lines skips the customer too, and the sheet
    // then shows what was read so far.
    qCWarning(lcUi).noquote() << "[QuotationDetails] The quotation could not be read:"
                              << ControllerFailures::text(error);
  }
  if (!self) co_return;
  QList<QVariantMap> rows;
  for (const SaleItemModel& line : lines) {
    const QString unit = line.unit.value_or(QString());
    // A line of 3 at 2.5 gets the amount 7.5, before formatting.
    rows << QVariantMap{
        {QStringLiteral("name"), line.productName},
        {QStringLiteral("detail"), SmartFormatter::formatQuantity(line.quantity) + u' ' + unit + QStringLiteral(" × ") +
                                       SmartFormatter::format(line.price)},
        {QStringLiteral("amount"), amount(line.price * line.quantity)},
    };
  }
  m_lines.setRows(std::move(rows));
  if (customer) {
    m_customerName = customer->name;
    m_customerPhone = customer->phone;
  }
  // Cleared after a failure as well, so the sheet stops waiting even with no rows.
  m_loading = false;
  emit loaded();
}

QString QuotationDetailsState::dateText() const {
  return m_services.settings ? m_services.settings->formatDateTime(m_quotation.date)
                             : SmartFormatter::screenDateTime(m_quotation.date);
}

QString QuotationDetailsState::validityText() const {
  if (!m_quotation.validityDays) return {};
  return QStringLiteral("صلاحية العرض: ") + QString::number(*m_quotation.validityDays) + QStringLiteral(" يوم");
}

QString QuotationDetailsState::amount(double value) const {
  return SmartFormatter::formatAmount(value, m_services.currency ? m_services.currency->currencySymbol() : QString());
}
