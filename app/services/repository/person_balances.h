#pragma once

#include <QCoroTask>
#include <QString>

class LocalDbService;
class StoreTransaction;

// A person's balance recalculated from the cache: the opening balance, plus every live invoice of the person (a
// customer's quotations and returned sales, a supplier's returned purchases left out; what was paid counts through
// its vault row), plus the person's live ledger rows. It is stored only when it moved.
class PersonBalances {
 public:
  explicit PersonBalances(LocalDbService& localDb) : m_localDb(localDb) {}

  // The balance, read and stored in one store transaction; 0 for a person that is not cached. Either way the
  // person's balance is no longer due (BalanceMarks).
  QCoro::Task<double> recalculate(QString personId);
  // The same inside a transaction that is already running.
  static double recalculate(StoreTransaction& transaction, const QString& personId);
  // Every person whose balance is due, in one store transaction; a person whose documents cannot be read is logged
  // and stays due.
  QCoro::Task<> recalculateDue();

 private:
  LocalDbService& m_localDb;
};
