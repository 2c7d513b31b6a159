#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"

class Navigator;
class SalesController;

// The quantity or the price sheet of one cart line. The typed text is read by the money module: an empty field
// keeps the line as it is, a refused text keeps the sheet open with the reason, and a quantity the stock refuses
// keeps it open with the controller's message. A price of 0 or below the cost asks for a second press.
class APP_EXPORT LineEdit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the checkout")
  Q_PROPERTY(bool isPrice READ isPrice CONSTANT)
  Q_PROPERTY(QString productName READ productName CONSTANT)
  Q_PROPERTY(QString initialText READ initialText CONSTANT)
  // The selling warehouse's stock in base units, for a registered product's quantity; else empty.
  Q_PROPERTY(QString stockText READ stockText CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)
  Q_PROPERTY(bool awaitingConfirmation READ awaitingConfirmation NOTIFY messageChanged)

 public:
  enum class Field { Quantity, Price };
  LineEdit(SalesController& sales, int row, Field field, QObject* parent = nullptr);
  // The sheet of that cart line over the navigator (nothing for a row the cart does not have).
  static void open(SalesController& sales, int row, Field field, Navigator* navigator);

  bool isPrice() const { return m_field == Field::Price; }
  QString productName() const { return m_productName; }
  QString initialText() const { return m_initialText; }
  QString stockText() const { return m_stockText; }
  QString message() const { return m_message; }
  bool awaitingConfirmation() const { return m_awaitingConfirmation; }

  // True when the sheet may close.
  Q_INVOKABLE bool confirm(const QString& text);

 signals:
  void messageChanged();

 private:
  void setMessage(const QString& message, bool awaitingConfirmation = false);

  QPointer<SalesController> m_sales;
  int m_row;
  Field m_field;
  QString m_productName;
  QString m_initialText;
  QString m_stockText;
  QString m_message;
  bool m_awaitingConfirmation = false;
};
