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

// One card of the supplier list: the avatar letter, the phone or "لا يوجد رقم", the last ledger movement, the balance
// and its colour, and the quick actions. The call is offered only for a stored phone (never a bare "tel:");
// WhatsApp warns when the phone makes no usable number; both go through the platform's URL opening.
class APP_EXPORT SupplierCardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The supplier as its record's map.
  Q_PROPERTY(QVariantMap person READ person WRITE setPerson NOTIFY changed)
  Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString phoneText READ phoneText NOTIFY changed)
  Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
  // Empty without any ledger movement.
  Q_PROPERTY(QString lastMovement READ lastMovement NOTIFY changed)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
  Q_PROPERTY(bool balanceNegative READ balanceNegative NOTIFY changed)

 public:
  // Takes the registered services.
  explicit SupplierCardState(QObject* parent = nullptr);
  SupplierCardState(PeopleController* people, CurrencyService* currency, LinkOpener* links, Navigator* navigator,
                    QObject* parent = nullptr);

  QVariantMap person() const { return m_person.toMap().toVariantMap(); }
  void setPerson(const QVariantMap& person);
  QString avatar() const;
  QString name() const { return m_person.name; }
  QString phoneText() const;
  bool canCall() const;
  QString lastMovement() const;
  QString balanceText() const;
  bool balanceNegative() const { return m_person.balance < 0; }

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
  QPointer<LinkOpener> m_links;
  QPointer<Navigator> m_navigator;
  PersonModel m_person;
};
