#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "presentation/widgets/dialogs/dialog_submission.h"

class Navigator;

// What the inventory's product sheet and the purchase sheet's hand-typed product share: the fields' texts by key
// (name, category, unit, cost, price, halfWholesale, wholesale, cartonName, factor, quantity, barcode, expiry), the
// expiry date and barcode asked through the shared picker and scanner, the rules for a typed carton factor and
// expiry date, and the one rule of writing dialogs (DialogSubmission): the save button follows `busy`, a second tap
// writes nothing, and the sheet closes on `done`.
class APP_EXPORT ProductFieldsForm : public DialogSubmission {
  Q_OBJECT
  QML_ANONYMOUS
  // Changes when a chosen name, a picked date or a scanned code fills the form.
  Q_PROPERTY(QVariantMap fields READ fields NOTIFY filled)

 public:
  static constexpr int kMaxFactor = 100000;
  static inline const QDate kFirstExpiry{2000, 1, 1};
  static inline const QDate kLastExpiry{2100, 1, 1};

  QVariantMap fields() const { return m_fields; }

  Q_INVOKABLE void setField(const QString& key, const QString& text) { m_fields.insert(key, text); }
  // Opens the shared date picker on the chosen expiry date (today when none), from 2000-01-01 (or that date when
  // earlier) to 2100-01-01; a picked day becomes the field's text, a cancelled picker changes nothing.
  Q_INVOKABLE void pickExpiry();
  Q_INVOKABLE void clearExpiry();
  // Opens the shared scanner; the code read becomes the barcode, a closed scanner changes nothing.
  Q_INVOKABLE void scanBarcode();

  // A typed carton factor: a whole number from 1 to kMaxFactor, 1 when nothing is typed; none when refused, with
  // factorRefusal() as the reason.
  static std::optional<int> factorFrom(const QString& typed);
  static QString factorRefusal();
  // A typed expiry date (yyyy-MM-dd) within 2000-01-01..2100-01-01; an empty text is no date.
  static std::optional<QDate> expiryFrom(const QString& text, bool* ok);

 signals:
  void filled();

 protected:
  ProductFieldsForm(Navigator* navigator, QObject* parent);

  QPointer<Navigator> m_navigator;
  QVariantMap m_fields;

 private:
  QCoro::Task<> askExpiry();
  QCoro::Task<> askBarcode();
};
