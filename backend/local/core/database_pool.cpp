/*
 * Runs jobs from one shared queue on worker threads that each own a connection. run() queues a job
 * and wakes a worker; the outcome travels back as a queued call to m_replies, so callbacks run on
 * the thread that made the pool, which needs a running event loop.
 */
#include "core/database_pool.h"

#include <QPointer>

#include "core/pg_connection.h"

DatabasePool::DatabasePool(const QString& connectionInfo, int size) {
  // All connections open before the first thread starts, so a failure here leaves no thread
  // unjoined.
  for (int i = 0; i < size; ++i) m_connections.push_back(std::make_unique<PgConnection>(connectionInfo));
  for (const auto& connection : m_connections)
    m_threads.emplace_back([this, connection = connection.get()] { serve(*connection); });
}

DatabasePool::~DatabasePool() {
  {
    // Set under the lock, or a worker about to sleep could miss the wake-up and join() would wait
    // forever.
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_jobs.clear();
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void DatabasePool::run(Work work, QObject* context, Done done) {
  // The guard is made and read on this thread only; the job merely carries it back here.
  QPointer<QObject> receiver(context);
  auto job = [this, work = std::move(work), receiver, done = std::move(done)](PgConnection& connection) {
    std::exception_ptr failure;
    try {
      work(connection);
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        &m_replies,
        [receiver, done, failure] {
          if (receiver) done(failure);
        },
        Qt::QueuedConnection);
  };
  {
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void DatabasePool::serve(PgConnection& connection) {
  for (;;) {
    std::function<void(PgConnection&)> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_stopping) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // Done outside the lock, so other workers can take jobs meanwhile.
    connection.reopenIfLost();
    job(connection);
  }
}
