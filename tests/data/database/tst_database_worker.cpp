/*
 * Checks the contract of DatabaseWorker: jobs run one after another on a single background thread
 * and share one connection, which the opener passed to the constructor creates when the first job
 * needs it. The tests hand in jobs through submit, which gives a QFuture, or through run, select,
 * execute and transaction, whose results awaitTask waits for. Counters in the openers and jobs
 * show how often each ran. They are atomic because jobs run away from the test thread, and they
 * are declared before the worker so that they outlive it.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "await_task.h"
#include "core/errors.h"
#include "data/database/database_worker.h"

class DatabaseWorkerTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  int m_fileNumber = 0;

  // The path is fixed when the opener is made, not when it runs, so a worker that opened twice
  // would get the same file. The counter is optional; when given, it has to outlive the opener.
  // The NOT NULL on v lets a test provoke an error.
  DatabaseWorker::Opener fileOpener(std::atomic<int>* openings = nullptr) {
    const QString path = m_dir.filePath(QStringLiteral("worker-%1.sqlite").arg(++m_fileNumber));
    return [path, openings] {
      if (openings) ++*openings;
      auto connection = std::make_unique<SqliteConnection>(path);
      connection->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v TEXT NOT NULL);"));
      return connection;
    };
  }

 private slots:
  void jobsRunInOrderOnOneBackgroundThread() {
    std::atomic<int> openings = 0;
    DatabaseWorker worker(fileOpener(&openings));
    QTest::qWait(20);
    QCOMPARE(openings.load(), 0);  // nothing opens before the first job

    QList<QFuture<Qt::HANDLE>> futures;
    for (int i = 0; i < 50; ++i) {
      futures << worker.submit([i](SqliteConnection& c) {
        c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?);"), {i, QString::number(i)});
        return QThread::currentThreadId();
      });
    }
    // Queued behind the 50 inserts, so it sees all their rows although none of their futures has
    // been waited for.
    const QVariantList ids = awaitTask(worker.run([](SqliteConnection& c) {
      QVariantList ids;
      for (const QVariantMap& row : c.select(QStringLiteral("SELECT id FROM t ORDER BY rowid;"))) ids << row["id"];
      return ids;
    }));
    QVariantList expected;
    for (int i = 0; i < 50; ++i) expected << qint64(i);
    QCOMPARE(ids, expected);
    QCOMPARE(openings.load(), 1);
    // The read above has finished, so the earlier jobs have too and result() returns at once.
    const Qt::HANDLE workerThread = futures.first().result();
    QVERIFY(workerThread != QThread::currentThreadId());
    for (const auto& future : futures) QCOMPARE(future.result(), workerThread);
  }

  void failedOpeningFailsEveryJobWithTheSameError() {
    std::atomic<int> openings = 0;
    std::atomic<int> bodiesRun = 0;
    DatabaseWorker worker([&openings]() -> std::unique_ptr<SqliteConnection> {
      ++openings;
      throw DatabaseError(QStringLiteral("file is not a database"));
    });
    // Would count itself if it ran; with no connection to hand over, it must not.
    const auto body = [&bodiesRun](SqliteConnection&) { return ++bodiesRun; };
    // Two jobs are queued together and a third follows after the failure, so both waiting and
    // later jobs are covered.
    QFuture<int> first = worker.submit(body);
    QFuture<int> second = worker.submit(body);
    for (QFuture<int>* future : {&first, &second}) {
      try {
        // Rethrows the exception the job ended with; without one, QFAIL ends the test.
        future->waitForFinished();
        QFAIL("the job should have failed");
      } catch (const DatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("file is not a database"));
      }
    }
    try {
      awaitTask(worker.run(body));
      QFAIL("a later job should fail too");
    } catch (const DatabaseError& error) {
      QCOMPARE(error.message(), QStringLiteral("file is not a database"));
    }
    // This error is final: the opener is not tried again. A locked file is treated differently, as
    // the next test shows.
    QCOMPARE(openings.load(), 1);
    QCOMPARE(bodiesRun.load(), 0);
  }

  // A file that another connection keeps locked past the wait fails the job that opened it, not the worker's life.
  void lockedFileAtOpeningIsOpenedAgainByTheNextJob() {
    const QString path = m_dir.filePath(QStringLiteral("locked.sqlite"));
    SqliteConnection other(path);
    // The table is committed before BEGIN, so it survives the ROLLBACK below. With a rollback
    // journal an exclusive transaction keeps out readers as well.
    other.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY); BEGIN EXCLUSIVE;"));
    std::atomic<int> openings = 0;
    DatabaseWorker worker([path, &openings] {
      ++openings;
      auto connection = std::make_unique<SqliteConnection>(path);
      connection->exec(QStringLiteral("PRAGMA busy_timeout = 50;"));  // no need to wait the full time here
      // Opening a SQLite file does not read it yet; this query is what meets the lock and makes
      // the opener fail.
      connection->exec(QStringLiteral("SELECT COUNT(*) FROM t;"));
      return connection;
    });
    const auto count = [](SqliteConnection& c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM t;")).toInt(); };

    const std::exception_ptr failure = failureOf(worker.run(count));
    QVERIFY(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const DatabaseBusyError& error) {
      // DatabaseBusyError is the one type caught, so an error of another type would leave the test
      // function and fail the test.
      QCOMPARE(error.message(), QStringLiteral("database is locked"));
    }
    other.exec(QStringLiteral("ROLLBACK;"));
    QCOMPARE(awaitTask(worker.run(count)), 0);
    QCOMPARE(awaitTask(worker.run(count)), 0);
    // One opening failed and one succeeded; the third job used the connection of the second.
    QCOMPARE(openings.load(), 2);
  }

  void transactionIsOneJobAndRollsBackOnError() {
    DatabaseWorker worker(fileOpener());
    // The first insert is valid and the second breaks NOT NULL, so the rollback has to remove a
    // row that was already written.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(worker.transaction([](SqliteConnection& c) {
                               c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'a');"));
                               c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (2, NULL);"));
                             })));
    // A job that forgets to end its transaction does not keep it into the next job.
    QTest::ignoreMessage(QtWarningMsg, "[DatabaseWorker] A database job ended inside a transaction; rolling it back");
    awaitTask(worker.run(
        [](SqliteConnection& c) { c.exec(QStringLiteral("BEGIN; INSERT INTO t (id, v) VALUES (3, 'c');")); }));
    // Neither row 1 of the failed transaction nor row 3 of the unfinished one may be left.
    QCOMPARE(awaitTask(worker.select(QStringLiteral("SELECT * FROM t;"))).size(), 0);

    const int inserted = awaitTask(worker.transaction([](SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (4, 'd');"));
      // A nested transaction that fails undoes only its own part.
      try {
        // The error is caught inside the outer job, so the outer transaction goes on and commits:
        // row 4 stays and row 5 is gone.
        c.transaction([&] {
          c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (5, 'e');"));
          throw DatabaseError(QStringLiteral("abandon"));
        });
      } catch (const DatabaseError&) {
      }
      return 1;
    }));
    // The body's return value comes back through the task.
    QCOMPARE(inserted, 1);
    const auto rows = awaitTask(worker.select(QStringLiteral("SELECT id FROM t;")));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()["id"], QVariant(qint64(4)));
  }

  void reportsTheTablesEachJobWrote() {
    DatabaseWorker worker(fileOpener());
    QSignalSpy spy(&worker, &DatabaseWorker::tablesChanged);
    // Changes the schema but writes no rows, so it must not be reported; the same goes for the
    // SELECT further down.
    awaitTask(worker.execute(QStringLiteral("CREATE TABLE u (x INTEGER);")));
    awaitTask(worker.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'a');")));
    awaitTask(worker.run([](SqliteConnection& c) {
      c.execute(QStringLiteral("UPDATE t SET v = 'b';"));
      c.execute(QStringLiteral("INSERT INTO u VALUES (1);"));
    }));
    awaitTask(worker.select(QStringLiteral("SELECT * FROM t;")));
    // A DELETE without WHERE is a truncation inside SQLite; it must still count as a write.
    awaitTask(worker.execute(QStringLiteral("DELETE FROM t;")));
    // Five jobs, three reports: the insert, the job that wrote t and u, and the delete. The signal
    // can arrive after the job's result, so the count is polled.
    QTRY_COMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{"t"});
    QCOMPARE(spy.at(1).at(0).toStringList(), (QStringList{"t", "u"}));
    QCOMPARE(spy.at(2).at(0).toStringList(), QStringList{"t"});
  }

  void closeFinishesQueuedJobsAndRefusesLaterOnes() {
    DatabaseWorker worker(fileOpener());
    QFuture<qint64> queued = worker.submit(
        [](SqliteConnection& c) { return c.execute(QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'a');")); });
    worker.close();
    QCOMPARE(queued.result(), 1);
    // A job handed in after close fails with an error, so its caller is not left waiting.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(worker.select(QStringLiteral("SELECT * FROM t;"))));
  }
};

QTEST_GUILESS_MAIN(DatabaseWorkerTest)
#include "tst_database_worker.moc"
