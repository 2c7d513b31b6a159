#include <QDir>
#include <chrono>
#include <thread>

// Threads that end as the program ends (the task pool's, the GL driver's) are released by their owners before they
// are fully gone; the leak check that runs after main must not meet one half gone, or its tracer faults and the run
// fails. Once main has returned, this waits until the program runs on its main thread alone, for half a second at
// most (a thread that never ends is the leak check's to report).
namespace {

qsizetype runningThreads() {
  return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

struct ExitAfterThreads {
  ExitAfterThreads() = default;
  ExitAfterThreads(const ExitAfterThreads&) = delete;
  ExitAfterThreads& operator=(const ExitAfterThreads&) = delete;
  ~ExitAfterThreads() {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 500ms;
    while (runningThreads() > 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  }
};

const ExitAfterThreads guard;

}  // namespace
