#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "app_export.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class Navigator;

// A new person typed into an add sheet: a customer or a supplier of the people lists (told apart by `kind`), or the
// point of sale's quick customer. Its texts by kind, the country of the phone's dial code (Egypt first), and one set
// of checks before the write: a name blank after trimming is refused; the opening balance is read by the money
// module (empty is 0, negative accepted, "1,000" or letters refused with the reason); a typed phone is stored as
// international digits without the trunk 0 after the dial code (the customer search finds it with or without that
// 0), a blank one as blank, never the dial code alone. The write follows the one rule of writing dialogs
// (DialogSubmission): the sheet closes on `done`, and a save that runs ignores further presses, so two quick taps
// write one person.
class APP_EXPORT PersonEntryForm : public DialogSubmission {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the people lists and the point of sale")
  Q_PROPERTY(bool isCustomer READ isCustomer CONSTANT)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
  Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
  Q_PROPERTY(QString addressLabel READ addressLabel CONSTANT)
  Q_PROPERTY(QString openingLabel READ openingLabel CONSTANT)
  Q_PROPERTY(QString openingHint READ openingHint CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  // The country choices, "<flag> <dial code>", in the phone fields' order; Egypt first.
  Q_PROPERTY(QStringList countries READ countries CONSTANT)
  Q_PROPERTY(int countryIndex READ countryIndex WRITE setCountryIndex NOTIFY countryIndexChanged)

 public:
  // The person as checked: name and address trimmed, the phone as stored.
  struct Entry {
    QString name;
    QString phone;
    QString address;
    double openingBalance = 0;
  };
  // Writes the checked person: true when written. A refusal or a failure is the writer's to show; a throw leaves the
  // sheet open and goes on to be logged.
  using Write = std::function<QCoro::Task<bool>(Entry)>;

  // `kind` is "customer" or "supplier".
  PersonEntryForm(QString kind, Write write, Navigator* navigator, QObject* parent = nullptr);

  // The phone as stored: empty for a blank field, else the dial code and the typed number as international digits.
  static QString storedPhone(const QString& dialCode, const QString& typed);
  static QStringList countryChoices();

  bool isCustomer() const;
  QString heading() const;
  QString nameLabel() const;
  QString nameHint() const;
  QString addressLabel() const;
  QString openingLabel() const;
  QString openingHint() const;
  QString message() const { return m_message; }
  QStringList countries() const { return countryChoices(); }
  int countryIndex() const { return m_countryIndex; }
  void setCountryIndex(int index);

  // True when the person was written; refused, failed or ignored (a save already running), false.
  QCoro::Task<bool> save(QString name, QString phone, QString address, QString openingBalance);
  // The sheet's button: the save, closing the sheet once it wrote the person.
  Q_INVOKABLE void submit(const QString& name, const QString& phone, const QString& address,
                          const QString& openingBalance);

 signals:
  void messageChanged();
  void countryIndexChanged();

 private:
  void refuse(const QString& title, const QString& message);

  QString m_kind;
  Write m_write;
  QPointer<Navigator> m_navigator;
  QString m_message;
  int m_countryIndex = 0;
};
