#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"

class CurrencyService;
class LinkOpener;
class Navigator;
class PeopleController;
class SettingsService;

// One card of the customer or supplier list: the avatar letter, the phone or "لا يوجد رقم", the last ledger
// movement, the balance and its colour (a customer's as "عليه" / "له" / "خالص" over its absolute value, a
// supplier's signed), and the quick actions. Call and WhatsApp are offered only for a stored phone (never a bare
// "tel:"); WhatsApp warns when the phone makes no usable number; both go through the platform's URL opening. In
// privacy mode the amount reads "****".
class APP_EXPORT PersonCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The person as its record's map; its type ("customer" or "supplier") picks the card's rules.
  Q_PROPERTY(QVariantMap person READ person WRITE setPerson NOTIFY changed)
  Q_PROPERTY(bool isCustomer READ isCustomer NOTIFY changed)
  Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString phoneText READ phoneText NOTIFY changed)
  Q_PROPERTY(bool hasPhone READ hasPhone NOTIFY changed)
  // Empty without any ledger movement.
  Q_PROPERTY(QString lastMovement READ lastMovement NOTIFY changed)
  // A customer's "عليه (مدين)", "له (دائن)" or "خالص"; a supplier's caption "الرصيد".
  Q_PROPERTY(QString badge READ badge NOTIFY changed)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
  // The ledger tone of the balance (VaultLedger::toneOf), customer and supplier alike.
  Q_PROPERTY(QString balanceTone READ balanceTone NOTIFY changed)

 public:
  // Takes the registered services.
  explicit PersonCardState(QObject* parent = nullptr);
  PersonCardState(PeopleController* people, CurrencyService* currency, SettingsService* settings, LinkOpener* links,
                  Navigator* navigator, QObject* parent = nullptr);

  // Beyond this a balance is owed or in credit; within it the account is settled.
  static constexpr double kSettledWithin = 0.001;

  QVariantMap person() const { return m_person.toMap().toVariantMap(); }
  void setPerson(const QVariantMap& person);
  bool isCustomer() const;
  QString avatar() const;
  QString name() const { return m_person.name; }
  QString phoneText() const;
  bool hasPhone() const;
  QString lastMovement() const;
  QString badge() const;
  QString balanceText() const;
  QString balanceTone() const;

  Q_INVOKABLE void call();
  Q_INVOKABLE void whatsApp();
  Q_INVOKABLE void openAccount();

 signals:
  void changed();

 private:
  void warn(const QString& title, const QString& message, bool error);
  QString phone() const;

  QPointer<PeopleController> m_people;
  QPointer<CurrencyService> m_currency;
  QPointer<SettingsService> m_settings;
  QPointer<LinkOpener> m_links;
  QPointer<Navigator> m_navigator;
  PersonModel m_person;
};
