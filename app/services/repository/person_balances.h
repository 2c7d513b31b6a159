#pragma once

#include <QCoroTask>
#include <QString>

class LocalDbService;
class RecordWriter;
class RepositoryReads;

// A person's balance recalculated from the cache: the opening balance, plus every live invoice of the person (a
// customer's quotations and returned sales, a supplier's returned purchases left out; what was paid counts through
// its vault row), plus the person's live ledger rows. It is stored only when it moved.
class PersonBalances {
 public:
  PersonBalances(LocalDbService& localDb, RepositoryReads& reads, RecordWriter& records)
      : m_localDb(localDb), m_reads(reads), m_records(records) {}

  // The balance; 0 for a person that is not cached.
  QCoro::Task<double> recalculate(QString personId);

 private:
  LocalDbService& m_localDb;
  RepositoryReads& m_reads;
  RecordWriter& m_records;
};
