/*
 * Jobs from other threads pass through a queue guarded by one mutex to a single thread, which
 * opens the connection for the first of them. enqueue() adds a job, processJobs() takes it off,
 * and runOne() runs it, cleans up after it and hands the outcome to the job's finish function.
 * close() only raises a flag and waits: the thread drains the queue first, while enqueue() refuses
 * newcomers.
 */
#include "data/database/database_worker.h"

#include <QDebug>
#include <QThread>
#include <algorithm>

#include "core/errors.h"
#include "core/logging.h"

namespace {
QStringList sortedNames(const QSet<QString>& names) {
  QStringList sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}
}  // namespace

DatabaseWorker::DatabaseWorker(Opener opener, QObject* parent) : QObject(parent), m_opener(std::move(opener)) {
  m_thread = QThread::create([this] { processJobs(); });
  m_thread->setObjectName(QStringLiteral("DatabaseWorker"));
  m_thread->start();
}

DatabaseWorker::~DatabaseWorker() {
  close();
}

void DatabaseWorker::close() {
  {
    std::lock_guard lock(m_mutex);
    // The destructor calls close() again after an explicit close; the flag stops that second call
    // before it touches the deleted thread.
    if (m_closing) return;
    m_closing = true;
  }
  m_wake.notify_one();
  m_thread->wait();
  delete m_thread;
  m_thread = nullptr;
}

void DatabaseWorker::enqueue(Job job) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_closing) {
      m_jobs.push_back(std::move(job));
      m_wake.notify_one();
      return;
    }
  }
  // Called after the lock is released: finishing a future can run a continuation that sends
  // another job, and m_mutex is not recursive.
  job.finish(std::make_exception_ptr(DatabaseError(QStringLiteral("The database is closed"))));
}

void DatabaseWorker::processJobs() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
      if (m_jobs.empty()) break;  // closing, and every job sent before has run
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    runOne(job);
  }
  // Destroyed here so that the connection closes on the thread that used it, before the wait in
  // close() ends.
  m_connection.reset();
}

void DatabaseWorker::runOne(Job& job) {
  if (!m_connection && !m_openingFailure) {
    try {
      m_connection = m_opener();
    } catch (const DatabaseBusyError& error) {
      qCWarning(lcDb).noquote() << "[DatabaseWorker]"
                                << "The file is locked by another connection; the next job opens it again:"
                                << error.message();
      // Neither m_connection nor m_openingFailure is set on this path, which is what makes the
      // next job try the opening again.
      job.finish(std::current_exception());
      return;
    } catch (...) {
      m_openingFailure = std::current_exception();
    }
  }
  if (m_openingFailure) {
    job.finish(m_openingFailure);
    return;
  }

  std::exception_ptr error;
  try {
    job.run(*m_connection);
  } catch (...) {
    // Kept rather than delivered at once, since the rollback and the change signals must come
    // before the result.
    error = std::current_exception();
  }
  if (m_connection->inTransaction()) {
    qCWarning(lcDb).noquote() << "[DatabaseWorker]"
                              << "A database job ended inside a transaction; rolling it back";
    try {
      m_connection->exec(QStringLiteral("ROLLBACK;"));
    } catch (const DatabaseError& rollbackError) {
      qCWarning(lcDb).noquote() << "[DatabaseWorker]"
                                << "Rolling back failed:" << rollbackError.message();
    }
  }
  if (QStringList tables = sortedNames(m_connection->takeChangedTables()); !tables.isEmpty())
    emit tablesChanged(tables);
  QStringList records = sortedNames(m_connection->takeChangedRecordTables());
  // With no records noted, finish runs right here on the worker thread; otherwise it travels with
  // the signal and waits for the owning thread's event loop.
  if (records.isEmpty()) {
    job.finish(error);
    return;
  }
  // The readers on the worker's owning thread hear of the change before the writer's caller resumes there.
  QMetaObject::invokeMethod(
      this,
      [this, records = std::move(records), finish = std::move(job.finish), error] {
        emit recordTablesChanged(records);
        finish(error);
      },
      Qt::QueuedConnection);
}

QCoro::Task<qint64> DatabaseWorker::execute(QString sql, QVariantList params) {
  co_return co_await submit([sql, params](SqliteConnection& connection) { return connection.execute(sql, params); });
}

QCoro::Task<QList<QVariantMap>> DatabaseWorker::select(QString sql, QVariantList params) {
  co_return co_await submit([sql, params](SqliteConnection& connection) { return connection.select(sql, params); });
}
