#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PgConnection;

// A few database connections, each on a thread of its own, taking jobs in the order they were handed in. The work
// of a request (its parsing, its queries, a password hash) runs here, so the event loop that reads requests and
// websocket frames never waits for one caller, and a slow caller holds one connection, not the server.
class DatabasePool {
 public:
  // Opens `size` connections; throws PgError when the database cannot be reached.
  DatabasePool(const QString& connectionInfo, int size);
  // Lets the running jobs finish; jobs still waiting are dropped.
  ~DatabasePool();
  DatabasePool(const DatabasePool&) = delete;
  DatabasePool& operator=(const DatabasePool&) = delete;

  using Work = std::function<void(PgConnection&)>;
  using Done = std::function<void(std::exception_ptr)>;
  // Runs `work` on the next free connection, then `done` on the pool's own thread (the one that made it) with what
  // `work` threw, or null. `done` is dropped when `context` is gone by then.
  void run(Work work, QObject* context, Done done);

 private:
  void serve(PgConnection& connection);

  QObject m_replies;  // lives on the thread that made the pool and carries `done` back to it
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void(PgConnection&)>> m_jobs;
  bool m_stopping = false;
  std::vector<std::unique_ptr<PgConnection>> m_connections;
  std::vector<std::thread> m_threads;
};
