#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "app_export.h"
#include "data/database/sqlite_connection.h"

class QThread;

// The one background thread that owns the database connection.
//
// Jobs are functions of the connection; they run one at a time, in the order they were sent, on the worker's own
// thread. A job is the unit of isolation: a transaction is one job that issues all its statements (see
// transaction()), so nothing else can interleave and no connection is held across a co_await. A job that ends with a
// transaction still open is rolled back.
//
// The connection opens lazily: the opener runs on the worker thread just before the first job, and every job sent
// meanwhile waits in the queue behind it. When the opener throws, that job and every later one fail with the same
// exception for the rest of the worker's life, except when another connection held the file locked
// (DatabaseBusyError): then only that job fails, and the next one tries the opening again. After close(), every job
// fails with DatabaseError.
//
// Results come back as a QFuture (submit) or a QCoro task (run and the helpers); a job's exception comes back
// unchanged through either. Safe to call from any thread.
class APP_EXPORT DatabaseWorker : public QObject {
  Q_OBJECT

 public:
  using Opener = std::function<std::unique_ptr<SqliteConnection>()>;

  explicit DatabaseWorker(Opener opener, QObject* parent = nullptr);
  ~DatabaseWorker() override;

  template <typename F, typename R = std::invoke_result_t<F&, SqliteConnection&>>
  QFuture<R> submit(F job);

  template <typename F, typename R = std::invoke_result_t<F&, SqliteConnection&>>
  QCoro::Task<R> run(F job) {
    co_return co_await submit(std::move(job));
  }

  // Runs fn(connection) inside one transaction, as one job: committed when fn returns, rolled back when it throws.
  template <typename F, typename R = std::invoke_result_t<F&, SqliteConnection&>>
  QCoro::Task<R> transaction(F fn) {
    co_return co_await submit([fn = std::move(fn)](SqliteConnection& connection) mutable {
      return connection.transaction([&] { return fn(connection); });
    });
  }

  // One statement; the number of rows it changed.
  QCoro::Task<qint64> execute(QString sql, QVariantList params = {});
  // Rows as maps from column name to value (see SqliteStatement::value).
  QCoro::Task<QList<QVariantMap>> select(QString sql, QVariantList params = {});

  // Lets the jobs already sent finish, then closes the connection and ends the thread. Waits for that.
  void close();

 signals:
  // Emitted on the worker thread after each job that wrote to tables (sorted names; a rolled-back write counts),
  // before the job's result is delivered. Connect with the default connection type to receive it on your thread.
  void tablesChanged(const QStringList& tables);
  // The record tables the job's writer noted (SqliteConnection::noteRecordsChanged), emitted on the thread the worker
  // belongs to, just before the job's result is delivered: a reader there hears of a write before its writer resumes.
  void recordTablesChanged(const QStringList& tables);

 private:
  struct Job {
    std::function<void(SqliteConnection&)> run;
    std::function<void(std::exception_ptr)> finish;
  };

  void enqueue(Job job);
  void processJobs();
  void runOne(Job& job);

  Opener m_opener;
  QThread* m_thread = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_closing = false;
  // Touched on the worker thread only.
  std::unique_ptr<SqliteConnection> m_connection;
  std::exception_ptr m_openingFailure;
};

template <typename F, typename R>
QFuture<R> DatabaseWorker::submit(F job) {
  auto promise = std::make_shared<QPromise<R>>();
  QFuture<R> future = promise->future();
  promise->start();
  enqueue(Job{[promise, job = std::move(job)](SqliteConnection& connection) mutable {
                if constexpr (std::is_void_v<R>) {
                  job(connection);
                } else {
                  promise->addResult(job(connection));
                }
              },
              [promise](std::exception_ptr error) {
                if (error) promise->setException(error);
                promise->finish();
              }});
  return future;
}
