#pragma once

#include <QElapsedTimer>
#include <ctime>

// Wall time and the process's CPU time (every thread's: the UI's and the database worker's) since the start. On a
// shared machine under load the wall time grows with the load; the CPU time shows what the work itself took.
class Stopwatch {
 public:
  Stopwatch() { restart(); }
  void restart() {
    m_cpuStart = std::clock();
    m_wall.start();
  }
  double wallMs() const { return m_wall.nsecsElapsed() / 1e6; }
  double cpuMs() const { return double(std::clock() - m_cpuStart) * 1000 / CLOCKS_PER_SEC; }

 private:
  QElapsedTimer m_wall;
  std::clock_t m_cpuStart = 0;
};
