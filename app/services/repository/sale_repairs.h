#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/models/invoices/sale_model.h"

class LocalDbService;

// Mends what older versions left in the cached sales, once per run, on the first read of the whole sales list: the
// payment method that a sale lost while its vault row still names it, and the serial of a sale that reached the
// cache without one. The repairs write the cache only, all in one transaction, and queue nothing.
class SaleRepairs {
 public:
  explicit SaleRepairs(LocalDbService& localDb) : m_localDb(localDb) {}

  // Both repairs, each when it has not run yet in this run; the list comes back with their changes.
  QCoro::Task<QList<SaleModel>> run(QList<SaleModel> sales);
  bool done() const { return m_paymentMethodDone && m_serialDone; }
  // Lets each repair run once more (after a full pull or a data reset).
  void reset();

 private:
  // One key of one cached sale to set.
  struct KeyRepair {
    QString id;
    QString key;
    QJsonValue value;
  };

  static void repairPaymentMethods(QList<SaleModel>& sales, const QStringList& paymentNotes, QList<KeyRepair>& repairs);
  static void repairSerials(QList<SaleModel>& sales, QList<KeyRepair>& repairs);
  QCoro::Task<> write(QList<KeyRepair> repairs);

  LocalDbService& m_localDb;
  bool m_paymentMethodDone = false;
  bool m_serialDone = false;
};
