// Reading and writing ISO-8601 date-times as the records do, and taking the current time.
#include "core/utils/date_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

namespace {

// Also the divisor in `nanosecondsEach`, so a timed body must handle exactly this many items.
constexpr int kTimes = 200000;

// Texts ten minutes apart over four years, so that reading crosses several summer-time changes.
QStringList textsOf(const QString& suffix) {
  QStringList texts;
  // Counting in UTC keeps the steps even: text 0 is 2022-01-01T08:00:00.000 and text 6 is one hour
  // later.
  const QDateTime first(QDate(2022, 1, 1), QTime(8, 0), Qt::UTC);
  for (int i = 0; i < kTimes; ++i)
    texts << first.addSecs(qint64(i) * 600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + suffix;
  return texts;
}

template <typename F>
double nanosecondsEach(F&& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return double(timer.nsecsElapsed()) / kTimes;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  // Gathers something from each formatted date and each clock reading, so the optimizer can't drop
  // those loops as unused.
  qint64 sink = 0;

  // The suffix follows three decimals, so the backend form ends in .000456+00:00: six decimals and
  // an offset.
  const struct {
    const char* name;
    QString suffix;
  } forms[] = {{"local", QString()}, {"UTC", QStringLiteral("Z")}, {"backend", QStringLiteral("456+00:00")}};
  for (const auto& form : forms) {
    const QStringList texts = textsOf(form.suffix);
    QList<DateTime> dates;
    dates.reserve(kTimes);
    const double parse = nanosecondsEach([&] {
      // The result is dereferenced without a check, so every form listed above has to be one that
      // `parse` accepts.
      for (const QString& text : texts) dates.append(*DateTime::parse(text));
    });
    const double format = nanosecondsEach([&] {
      for (const DateTime& date : dates) sink += date.toIsoString().size();
    });
    out << "parse, " << form.name << " text: " << parse << " ns; toIsoString: " << format << " ns\n";
  }
  const double now = nanosecondsEach([&] {
    for (int i = 0; i < kTimes; ++i) sink += DateTime::now().microsecondsSinceEpoch() & 1;
  });
  out << "now: " << now << " ns\n";
  // The formatted lengths make the sum positive, so this yields exit code 0.
  return sink == 0;
}
