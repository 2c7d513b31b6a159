#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>

#include "app_export.h"

class Navigator;
class SalesController;

// The quick-sale sheet: something not in the catalogue sold by name, price and quantity, optionally with a cost and
// a unit. Each accepted entry is a new cart line, even under a name already in the cart. The numbers are read by
// the money module: an empty quantity is 1 and an empty cost 0, and a text it refuses keeps the fields with the
// reason rather than being read as 0 or 1.
class APP_EXPORT QuickSaleForm : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened by the point of sale")
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)

 public:
  QuickSaleForm(SalesController& sales, Navigator* navigator, QObject* parent = nullptr);

  QString message() const { return m_message; }
  // True when the line was added and the fields may be emptied.
  Q_INVOKABLE bool add(const QString& name, const QString& price, const QString& quantity, const QString& cost,
                       const QString& unit);

 signals:
  void messageChanged();

 private:
  void refuse(const QString& message);

  QPointer<SalesController> m_sales;
  QPointer<Navigator> m_navigator;
  QString m_message;
};
