#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include "app_export.h"

// Where the maker's support is reached, as the deployment configures it in the `.env` the program reads:
// ZELMORA_SUPPORT_WHATSAPP (the support chat's phone number, in international digits), ZELMORA_TUTORIALS_URL (the
// video tutorials) and ZELMORA_SOCIAL_URL (the maker's page). An address left unset, or one that is not an http(s)
// address, is absent, and the screens hide its button: the program never makes one up.
class APP_EXPORT SupportLinks : public QObject {
  Q_OBJECT

 public:
  struct Addresses {
    QUrl chat;
    QUrl tutorials;
    QUrl social;
  };

  explicit SupportLinks(Addresses addresses, QObject* parent = nullptr);

  // The addresses the configuration's variables name.
  static Addresses fromVariables(const QHash<QString, QString>& variables);

  // Empty when absent.
  QUrl chat() const { return m_addresses.chat; }
  QUrl tutorials() const { return m_addresses.tutorials; }
  QUrl social() const { return m_addresses.social; }

 private:
  Addresses m_addresses;
};
