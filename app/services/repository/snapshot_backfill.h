#pragma once

#include <QCoroTask>
#include <QObject>

class LocalDbService;

// Fills in the balance snapshots that pulled or older invoices and person-linked vault rows lack, by replaying each
// person's history from the opening balance under the balance recalculation's ledger rule. It walks only the persons
// of the records the cache marked when it wrote them without a snapshot (SnapshotMarks), kMarksPerSlice marks a job of
// the store, and clears those marks: whatever the screens ask of the store meanwhile runs between two slices. A record
// that gets no snapshot by rule (an invoice's payment row) is walked once, so a store whose records have all had their
// walk costs the next start one look at the marks. It never holds a list read: a reader that meets a record without
// its snapshot starts it after it was answered (startSoon), until it has completed once in this run.
class SnapshotBackfill : public QObject {
  Q_OBJECT

 public:
  static constexpr qsizetype kMarksPerSlice = 500;

  explicit SnapshotBackfill(LocalDbService& localDb, QObject* parent = nullptr) : QObject(parent), m_localDb(localDb) {}

  // Never fails: an error is logged, and the next reader that needs it starts it again. A call while it runs waits
  // for that run to end.
  QCoro::Task<> run();
  // Runs it from the event loop's next pass, unless it runs or has completed by then.
  void startSoon();
  bool done() const { return m_done; }
  void reset() { m_done = false; }

 signals:
  void runEnded();

 private:
  LocalDbService& m_localDb;
  bool m_running = false;
  bool m_done = false;
};
