#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>

#include "app_export.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/sales/quotations/quotations_view_state.h"

// The details sheet of one saved quotation: its number and date, its customer (from the store; none when the store
// no longer has it), its validity, its lines and total, read once when the sheet opens.
class APP_EXPORT QuotationDetailsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the quotations screen")
  Q_PROPERTY(QString id READ id CONSTANT)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString dateText READ dateText CONSTANT)
  // Empty without a validity.
  Q_PROPERTY(QString validityText READ validityText CONSTANT)
  Q_PROPERTY(QString totalText READ totalText CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY loaded)
  // Empty when no customer was found.
  Q_PROPERTY(QString customerName READ customerName NOTIFY loaded)
  Q_PROPERTY(QString customerPhone READ customerPhone NOTIFY loaded)
  // Rows with "name", "detail" (quantity, unit and unit price) and "amount".
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)

 public:
  QuotationDetailsState(SaleModel quotation, QuotationScreenServices services, QObject* parent = nullptr);

  QString id() const { return m_quotation.id.value_or(QString()); }
  QString heading() const { return QStringLiteral("تفاصيل عرض السعر #") + m_quotation.displayInvoiceNumber(); }
  QString dateText() const;
  QString validityText() const;
  QString totalText() const { return amount(m_quotation.total); }
  bool loading() const { return m_loading; }
  QString customerName() const { return m_customerName; }
  QString customerPhone() const { return m_customerPhone; }
  QAbstractItemModel* lines() { return &m_lines; }

 signals:
  void loaded();

 private:
  QCoro::Task<> load();
  QString amount(double value) const;

  SaleModel m_quotation;
  QuotationScreenServices m_services;
  bool m_loading = true;
  QString m_customerName;
  QString m_customerPhone;
  RowListModel m_lines{{"name", "detail", "amount"}};
};
