#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app_export.h"

class Navigator;
class SalesController;

// The quick customer sheet: a customer made at the counter and made the cart's customer at once. The name is
// required (blanks alone are refused); a blank phone is stored blank, never as the dial code alone; a typed phone is
// stored as international digits without the trunk 0, so the customer search finds it with or without that 0; the
// opening balance is read by the money module (empty is 0, unreadable text is refused with the reason). A save
// that is running ignores further presses, so two quick taps store one customer.
class APP_EXPORT QuickCustomerForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the customer sheet")
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  // The country choices, "<flag> <dial code>", in the phone fields' order; Egypt first.
  Q_PROPERTY(QStringList countries READ countries CONSTANT)
  Q_PROPERTY(int countryIndex READ countryIndex WRITE setCountryIndex NOTIFY countryIndexChanged)

 public:
  QuickCustomerForm(SalesController& sales, Navigator* navigator, QObject* parent = nullptr);

  // The phone as stored: empty for a blank field, else the dial code and the typed number as international digits.
  static QString storedPhone(const QString& dialCode, const QString& typed);
  // The phone fields' country choices, "<flag> <dial code>", Egypt first.
  static QStringList countryChoices();
  static inline const QString kNoContactBook =
      QStringLiteral("لا يوجد دفتر جهات اتصال على هذا الجهاز، يرجى إدخال البيانات يدوياً");

  QString message() const { return m_message; }
  bool saving() const { return m_saving; }
  QStringList countries() const { return countryChoices(); }
  int countryIndex() const { return m_countryIndex; }
  void setCountryIndex(int index);

  // Stores the customer and selects it; true when stored. Refused or ignored (a save already running), false.
  QCoro::Task<bool> save(QString name, QString phone, QString address, QString openingBalance);
  // The sheet's button: the save, closing the sheet when it stored the customer.
  Q_INVOKABLE void submit(const QString& name, const QString& phone, const QString& address,
                          const QString& openingBalance);
  // The desktop has no contact book to pick from: the sheet says so and the fields stay for typing.
  Q_INVOKABLE void importContact();

 signals:
  void messageChanged();
  void savingChanged();
  void countryIndexChanged();
  void saved();

 private:
  void refuse(const QString& title, const QString& message);
  void setSaving(bool saving);

  QPointer<SalesController> m_sales;
  QPointer<Navigator> m_navigator;
  QString m_message;
  bool m_saving = false;
  int m_countryIndex = 0;
};
