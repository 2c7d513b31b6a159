/*
 * Turns values into text for REST addresses with stateless helpers, for the address itself, for
 * quoted list items and for plain filter values.
 */
#include "services/backend/rest_encoding.h"

#include <QByteArray>

namespace RestEncoding {

QString percent(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString listItem(const QString& text) {
  QString escaped = text;
  // Backslashes go first; otherwise those added before quotes would be doubled.
  escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString valueText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
      // 17 significant digits bring any finite double back unchanged; 0.1 becomes
      // 0.10000000000000001.
      return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return QStringLiteral("null");
    default:
      return value.toString();
  }
}

}  // namespace RestEncoding
