// The real program as a cashier meets it: the release executable started under Xvfb, offline with a kept session,
// on the generated store of 50,000 sales (its one-time snapshot backfill done, as at every start after the first)
// and, for comparison, on an empty store. The figures are the program's own timing marks (ZELMORA_TIMING_MARKS):
// process start to the first frame, to the main view and to the dashboard's figures; a click on the point-of-sale
// tab to its first cards; a typed character to the updated grid after the settle delay; and the resident memory with
// the dashboard and the point of sale open. The clicks and keys are xdotool's. Run inside a D-Bus session with a
// Secret Service (scripts/keyring-session), as the program keeps its session there.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <optional>

#include "await_task.h"
#include "data/database/app_database.h"
#include "platform/data_folder.h"
#include "platform/key_value_store.h"
#include "platform/keychain_credential_store.h"
#include "services/auth/profile_cache.h"
#include "services/backend/backend_session.h"
#include "settled_store.h"
#include "store_generator.h"

namespace {

constexpr int kRuns = 3;
// A backend address no name server knows: the shop without internet.
const QString kBackend = QStringLiteral("http://zelmora-backend.invalid");
const QString kOwnerId = QStringLiteral("5b0e8c1a-7d2f-4c3e-9a61-2f4d8e7b1c90");
// Where the point-of-sale tab lies in the 1280 x 720 window: the extended rail on the right, its second tab. With no
// window manager on the display, the keys go to the window under the pointer, which the click leaves there.
constexpr int kPointOfSaleX = 1170;
constexpr int kPointOfSaleY = 172;

using Marks = QHash<QString, std::pair<double, long>>;  // name: milliseconds since the start, resident KiB

// The kept session and the kept profile of the shop's owner, the first run done, and the backend's address, in
// `folder` (the program's data folder) and the credential store, as a signed-in run leaves them.
void keepSession(const QString& folder) {
  qputenv(kDataFolderVariable, folder.toUtf8());
  QFile env(QDir(folder).filePath(QStringLiteral(".env")));
  env.open(QIODevice::WriteOnly);
  env.write(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=bench\nZELMORA_REACHABILITY_RESOLVER=127.0.0.1\n")
                .arg(kBackend)
                .toUtf8());
  env.close();

  auto credentials = std::make_shared<KeychainCredentialStore>();
  BackendSession session;
  session.accessToken = QStringLiteral("bench-access");
  session.refreshToken = QStringLiteral("bench-renewal");
  session.expiresIn = 3600;
  session.expiresAt = QDateTime::currentSecsSinceEpoch() + session.expiresIn;
  session.user.raw = QJsonObject{{"id", kOwnerId}, {"email", "owner@shop.example"}, {"app_metadata", QJsonObject()}};
  awaitTask(credentials->write(QStringLiteral("session:") + kBackend,
                               QString::fromUtf8(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact))));
  KeyValueStore preferences(KeyValueStore::defaultFilePath());
  preferences.setValue(QStringLiteral("isFirstRun"), false);
  ProfileCache cache(&preferences, credentials);
  awaitTask(cache.write(kOwnerId, QJsonObject{{"id", kOwnerId},
                                              {"role", "user"},
                                              {"full_name", "صاحب المحل"},
                                              {"shop_name", "سوبر ماركت النور"},
                                              {"phone", "01012345678"}}));
  preferences.sync();
}

class Display {
 public:
  Display() {
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    while (m_server.waitForReadyRead(10000)) {
      m_name += QString::fromLatin1(m_server.readAllStandardOutput());
      if (m_name.contains(QLatin1Char('\n'))) break;
    }
    m_name = QLatin1Char(':') + m_name.trimmed();
  }
  ~Display() {
    m_server.terminate();
    m_server.waitForFinished(5000);
  }
  const QString& name() const { return m_name; }

 private:
  QProcess m_server;
  QString m_name;
};

// One start of the program, driven until the grid has answered a typed character.
class Run {
 public:
  Run(const QString& folder, const QString& display) : m_display(display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDataFolderVariable), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(folder).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ZELMORA_TIMING_MARKS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelmora.*=false"));
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(folder);
    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_program.setStandardOutputFile(QProcess::nullDevice());
  }
  ~Run() {
    m_program.terminate();
    if (!m_program.waitForFinished(5000)) m_program.kill();
    m_program.waitForFinished(5000);
  }

  // The marks of one start, or none when a step did not come.
  std::optional<Marks> drive() {
    m_program.start(QStringLiteral(ZELMORA_PROGRAM), {});
    if (!m_program.waitForStarted(10000)) return std::nullopt;
    if (!waitFor(QStringLiteral("main view"), 60000) || !waitFor(QStringLiteral("dashboard figures"), 60000))
      return std::nullopt;
    settle();
    xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QStringLiteral("Zelmora"), QStringLiteral("mousemove"), QStringLiteral("--window"), QStringLiteral("%1"),
             QString::number(kPointOfSaleX), QString::number(kPointOfSaleY), QStringLiteral("click"),
             QStringLiteral("1")});
    if (!waitFor(QStringLiteral("point of sale cards"), 30000)) return std::nullopt;
    settle();
    xdotool({QStringLiteral("type"), QStringLiteral("1")});
    if (!waitFor(QStringLiteral("grid updated"), 10000)) return std::nullopt;
    return m_marks;
  }

 private:
  bool waitFor(const QString& mark, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!m_marks.contains(mark)) {
      if (waited.elapsed() > timeoutMs || m_program.state() != QProcess::Running) return false;
      m_program.waitForReadyRead(100);
      read();
    }
    return true;
  }
  // A second for the fades and the work after a screen's first frame, its marks read meanwhile.
  void settle() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000) {
      m_program.waitForReadyRead(100);
      read();
    }
  }
  void read() {
    static const QRegularExpression line(QStringLiteral(R"(^\[timing\] (.+): ([0-9.]+) ms, (-?[0-9]+) KiB$)"));
    m_pending += QString::fromUtf8(m_program.readAllStandardError());
    qsizetype end = 0;
    while ((end = m_pending.indexOf(QLatin1Char('\n'))) >= 0) {
      const QRegularExpressionMatch match = line.match(m_pending.left(end));
      // A mark that comes again (a later keystroke's) keeps its first time.
      if (match.hasMatch() && !m_marks.contains(match.captured(1)))
        m_marks.insert(match.captured(1), {match.captured(2).toDouble(), match.captured(3).toLong()});
      m_pending.remove(0, end + 1);
    }
  }
  void xdotool(QStringList arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
  }

  QString m_display;
  QProcess m_program;
  QString m_pending;
  Marks m_marks;
};

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

struct Figure {
  QString name;
  std::function<double(const Marks&)> of;
  QString goal;
};

double at(const Marks& marks, const char* name) {
  return marks.value(QString::fromLatin1(name), {-1, -1}).first;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The names the program's folders are made of.
  QCoreApplication::setApplicationName(QStringLiteral("Zelmora Pro"));
  QCoreApplication::setOrganizationName(QStringLiteral("Zelmora"));
  QTextStream out(stdout);
  Display display;
  if (display.name().size() < 2) {
    out << "Xvfb did not start\n";
    return 1;
  }

  const QList<Figure> figures = {
      {"process start to the first frame", [](const Marks& m) { return at(m, "first frame"); }, "at most 1000 ms"},
      {"process start to the main view", [](const Marks& m) { return at(m, "main view"); },
       "at most 2500 ms (the splash's 2 s included)"},
      // Figures read behind the splash show with the main view.
      {"process start to the dashboard's figures",
       [](const Marks& m) { return std::max(at(m, "dashboard figures"), at(m, "main view")); }, "at most 3000 ms"},
      {"point-of-sale click to its first cards",
       [](const Marks& m) { return at(m, "point of sale cards") - at(m, "point of sale chosen"); }, "at most 400 ms"},
      {"keystroke to the updated grid, after the settle delay",
       [](const Marks& m) { return at(m, "grid updated") - at(m, "search settled"); }, "at most 100 ms"},
      {"keystroke to the updated grid, settle delay included",
       [](const Marks& m) { return at(m, "grid updated") - at(m, "search typed"); }, ""},
      {"resident memory with the dashboard and point of sale open (MiB)",
       [](const Marks& m) {
         return m.value(QStringLiteral("grid updated"), {-1, -1}).second / 1024.0;
       },
       "at most 150 MiB above the empty store"},
  };
  const QStringList steps = {"application made", "appearance prepared", "services built",   "root window made",
                             "first frame",      "main view",           "dashboard figures"};

  // "--empty" runs the empty store alone: a quick check of the driving.
  const bool emptyOnly = application.arguments().contains(QStringLiteral("--empty"));
  QHash<QString, QList<Marks>> runs;
  QTemporaryDir settled;
  const QString settledStore = settled.filePath(QStringLiteral("settled.sqlite"));
  if (!emptyOnly) copySettledStore(StoreSize::large(), settledStore);
  for (const bool large : {false, true}) {
    if (large && emptyOnly) break;
    const QString kind = large ? QStringLiteral("50,000 sales") : QStringLiteral("empty store");
    for (int run = 0; run < kRuns; ++run) {
      QTemporaryDir folder;
      keepSession(folder.path());
      if (large) QFile::copy(settledStore, AppDatabase::defaultFilePath());
      std::optional<Marks> marks = Run(folder.path(), display.name()).drive();
      if (!marks) {
        out << "the run on the " << kind << " did not reach the updated grid\n";
        return 2;
      }
      runs[kind] << *marks;
    }
  }

  out << "the program's start and screens, offline with a kept session, median of " << kRuns << " runs\n";
  out << "  steps to the dashboard (ms since the process started), empty store / 50,000 sales:\n";
  for (const QString& step : steps) {
    QList<double> empty, large;
    for (const Marks& m : runs.value(QStringLiteral("empty store"))) empty << m.value(step, {-1, -1}).first;
    for (const Marks& m : runs.value(QStringLiteral("50,000 sales"))) large << m.value(step, {-1, -1}).first;
    out << "    " << step << ": " << median(empty) << " / " << median(large) << "\n";
  }
  for (const Figure& figure : figures) {
    QList<double> empty, large;
    for (const Marks& m : runs.value(QStringLiteral("empty store"))) empty << figure.of(m);
    for (const Marks& m : runs.value(QStringLiteral("50,000 sales"))) large << figure.of(m);
    out << "  " << figure.name << ": " << median(large) << " on 50,000 sales, " << median(empty)
        << " on the empty store";
    if (!figure.goal.isEmpty()) out << " (goal: " << figure.goal << ")";
    out << "\n";
  }
  return 0;
}
