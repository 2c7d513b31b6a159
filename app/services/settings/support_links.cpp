/*
 * Each address that fromVariables fills passes through webAddress, so it is either a complete
 * http(s) address or an empty QUrl.
 */
#include "services/settings/support_links.h"

#include "core/utils/phone_helper.h"

namespace {

// StrictMode rejects malformed text instead of repairing it; "example.com/help" parses but has
// neither scheme nor host, so it also comes back empty.
QUrl webAddress(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  const bool web = url.isValid() && !url.host().isEmpty() &&
                   (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
  return web ? url : QUrl();
}

}  // namespace

SupportLinks::SupportLinks(Addresses addresses, QObject* parent) : QObject(parent), m_addresses(std::move(addresses)) {}

SupportLinks::Addresses SupportLinks::fromVariables(const QHash<QString, QString>& variables) {
  Addresses addresses;
  const QString phone = variables.value(QStringLiteral("ZELMORA_SUPPORT_WHATSAPP")).trimmed();
  // A blank number leaves chat empty, without building an address around no digits.
  if (!phone.isEmpty()) addresses.chat = webAddress(PhoneHelper::getWhatsAppUrl(phone));
  addresses.tutorials = webAddress(variables.value(QStringLiteral("ZELMORA_TUTORIALS_URL")));
  addresses.social = webAddress(variables.value(QStringLiteral("ZELMORA_SOCIAL_URL")));
  return addresses;
}
