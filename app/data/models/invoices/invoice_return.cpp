/*
 * Converts an invoice's returns between their JSON array and the typed list, keeping their order.
 * Both directions use the same five keys, so a key renamed in one must be renamed in the other.
 */
#include "data/models/invoices/invoice_return.h"

#include <QJsonObject>

#include "core/utils/type_parser.h"

// An entry that is not an object reads as an empty map and so has no time text.
QList<InvoiceReturn> InvoiceReturn::listFrom(const QJsonArray& list) {
  QList<InvoiceReturn> returns;
  for (const QJsonValue& entry : list) {
    const QJsonObject map = entry.toObject();
    const std::optional<DateTime> at = DateTime::parse(map.value(QLatin1String("at")).toString());
    // Figures count a return on its own day, so one without a day has no place in the list.
    if (!at) continue;
    returns.append({.at = *at,
                    .value = parseNum(map.value(QLatin1String("value"))),
                    .profit = parseNum(map.value(QLatin1String("profit"))),
                    .paid = parseNum(map.value(QLatin1String("paid"))),
                    .full = map.value(QLatin1String("full")).toBool()});
  }
  return returns;
}

// Writes all five keys for each return, zeros and false included.
QJsonArray InvoiceReturn::toList(const QList<InvoiceReturn>& returns) {
  QJsonArray list;
  for (const InvoiceReturn& entry : returns)
    list.append(QJsonObject{{QStringLiteral("at"), entry.at.toIsoString()},
                            {QStringLiteral("value"), entry.value},
                            {QStringLiteral("profit"), entry.profit},
                            {QStringLiteral("paid"), entry.paid},
                            {QStringLiteral("full"), entry.full}});
  return list;
}
