#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app_export.h"

class Navigator;
class PeopleController;

// The add sheet of the customer and supplier lists, told apart by `kind`: its texts, the country of the phone's
// dial code (Egypt first), and the save. A name blank after trimming is refused; the opening balance is read by the
// money module (empty is 0, "1,000" or letters refused with the reason, negative accepted); the phone is composed as
// the quick customer sheet composes it (blank stays blank, no trunk 0 after the dial code). The sheet closes once the
// person is written; a save that runs ignores further presses, so two quick taps add one person.
class APP_EXPORT PersonEntryForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the people lists")
  Q_PROPERTY(bool isCustomer READ isCustomer CONSTANT)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
  Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
  Q_PROPERTY(QString addressLabel READ addressLabel CONSTANT)
  Q_PROPERTY(QString openingLabel READ openingLabel CONSTANT)
  Q_PROPERTY(QString openingHint READ openingHint CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  Q_PROPERTY(QStringList countries READ countries CONSTANT)
  Q_PROPERTY(int countryIndex READ countryIndex WRITE setCountryIndex NOTIFY countryIndexChanged)

 public:
  PersonEntryForm(QString kind, PeopleController& people, Navigator* navigator, QObject* parent = nullptr);

  bool isCustomer() const;
  QString heading() const;
  QString nameLabel() const;
  QString nameHint() const;
  QString addressLabel() const;
  QString openingLabel() const;
  QString openingHint() const;
  QString message() const { return m_message; }
  bool saving() const { return m_saving; }
  QStringList countries() const;
  int countryIndex() const { return m_countryIndex; }
  void setCountryIndex(int index);

  // True when the person was written; refused or ignored (a save already running), false.
  QCoro::Task<bool> save(QString name, QString phone, QString address, QString openingBalance);
  // The sheet's button: the save, closing the sheet once it wrote the person.
  Q_INVOKABLE void submit(const QString& name, const QString& phone, const QString& address,
                          const QString& openingBalance);
  Q_INVOKABLE void importContact();

 signals:
  void messageChanged();
  void savingChanged();
  void countryIndexChanged();
  void saved();

 private:
  void refuse(const QString& title, const QString& message);
  void setSaving(bool saving);

  QString m_kind;
  QPointer<PeopleController> m_people;
  QPointer<Navigator> m_navigator;
  QString m_message;
  bool m_saving = false;
  int m_countryIndex = 0;
};
