#include "presentation/frame/timing_marks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <memory>

#ifdef Q_OS_LINUX
#include <unistd.h>

#include <ctime>
#endif

namespace {

// Where no process start time is told, the library's loading stands in for it.
const QElapsedTimer& sinceLoaded() {
  static const QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer;
}
[[maybe_unused]] const bool kLoadedNow = (sinceLoaded(), true);

#ifdef Q_OS_LINUX
// /proc/self/stat's field 22: the process's start in clock ticks since the boot; the time since the boot is read
// from the same clock.
double processAgeMs() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The command's name, in parentheses, may hold spaces: the fields are counted after its closing one.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  constexpr int kStartTimeAfterName = 22 - 3;
  if (fields.size() <= kStartTimeAfterName) return -1;
  const double startSeconds = fields.at(kStartTimeAfterName).toDouble() / double(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

long residentKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}
#else
double processAgeMs() {
  return -1;
}
long residentKiB() {
  return -1;
}
#endif

// The window shown, else the one still to be shown (a host's window places it first).
QQuickWindow* rootWindow() {
  QQuickWindow* found = nullptr;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (quick && quick->isVisible()) return quick;
    if (quick && !found) found = quick;
  }
  return found;
}

}  // namespace

bool timingMarksOn() {
  static const bool on = qEnvironmentVariableIsSet("ZELMORA_TIMING_MARKS");
  return on;
}

void markTime(const char* name) {
  if (!timingMarksOn()) return;
  double age = processAgeMs();
  if (age < 0) age = double(sinceLoaded().nsecsElapsed()) / 1e6;
  std::fprintf(stderr, "[timing] %s: %.1f ms, %ld KiB\n", name, age, residentKiB());
  std::fflush(stderr);
}

void markNextFrame(const char* name) {
  if (!timingMarksOn()) return;
  QQuickWindow* window = rootWindow();
  if (!window) {
    markTime(name);
    return;
  }
  // Both signals come from the render thread, which may be another one; the mark is printed there.
  auto synchronised = std::make_shared<std::atomic_bool>(false);
  QObject::connect(
      window, &QQuickWindow::afterSynchronizing, window, [synchronised] { synchronised->store(true); },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [synchronised, connection, name] {
        if (!synchronised->load()) return;
        QObject::disconnect(*connection);
        markTime(name);
      },
      Qt::DirectConnection);
  window->update();
}
