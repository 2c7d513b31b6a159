#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The real program on a data folder of the test's own, with the host's log lines switched on.
class Program {
 public:
  Program(const QString& dataFolder, const QStringList& arguments,
          QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(), const QString& folder = {}) {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelmora.*.debug=true"));
    environment.insert(QStringLiteral("ZELMORA_DATA_DIR"), dataFolder);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setWorkingDirectory(folder);
    m_process.start(QStringLiteral(ZELMORA_HOST_PROGRAM), arguments);
  }
  ~Program() {
    m_process.kill();
    m_process.waitForFinished();
  }

  // The first match of `pattern` in what the program printed, waiting up to a minute for it.
  QRegularExpressionMatch waitFor(const QString& pattern) {
    const QRegularExpression expression(pattern);
    QRegularExpressionMatch match;
    const QDeadlineTimer deadline(60000);
    while (!(match = expression.match(m_output)).hasMatch() &&
           m_process.waitForReadyRead(int(deadline.remainingTime())))
      m_output += QString::fromUtf8(m_process.readAll());
    return match;
  }
  // Everything it printed until it ended by itself.
  QString waitForEnd() {
    m_process.waitForFinished(60000);
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
  }
  QProcess& process() { return m_process; }
  const QString& output() const { return m_output; }

 private:
  QProcess m_process;
  QString m_output;
};

// Asks every top-level window of the process `pid` to close, as a click on its close button does; false when it has
// none yet.
bool closeWindowsOf(qint64 pid) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
  if (xcb_connection_has_error(connection)) return false;
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
  };
  const xcb_atom_t processId = atom("_NET_WM_PID"), protocols = atom("WM_PROTOCOLS"),
                   deleteWindow = atom("WM_DELETE_WINDOW");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  if (!tree) return false;
  bool closed = false;
  const xcb_window_t* windows = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_property_reply_t* owner = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, windows[i], processId, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    const bool ours = owner && xcb_get_property_value_length(owner) == 4 &&
                      *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid);
    free(owner);
    if (!ours) continue;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windows[i];
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, windows[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    closed = true;
  }
  free(tree);
  xcb_flush(connection);
  return closed;
}

QStringList fromJson(const QString& array) {
  QStringList values;
  for (const QJsonValue& value : QJsonDocument::fromJson(array.toUtf8()).array()) values << value.toString();
  return values;
}

}  // namespace

// The Linux program with the real application: the arguments it was started with arrive in the application as
// typed, options meant for the toolkit are not taken by it, and one program runs per data folder.
class LinuxHostTest : public QObject {
  Q_OBJECT

 private slots:
  void argumentsReachTheApplicationIntact_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("arabic and a platform option")
        << QStringList{QStringLiteral("فاتورة ١٢"), QStringLiteral("-platform"), QStringLiteral("offscreen")};
    QTest::newRow("empty and a style option")
        << QStringList{QString(), QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("عميل")};
  }
  void argumentsReachTheApplicationIntact() {
    QFETCH(QStringList, arguments);
    QTemporaryDir data;
    Program program(data.path(), arguments);
    // "[HostConnection] started on <platform> with arguments <JSON array>"
    const QRegularExpressionMatch match =
        program.waitFor(QStringLiteral("started on (\\S+) with arguments (\\[.*\\])"));
    QVERIFY2(match.hasMatch(), qPrintable(program.output()));
    QCOMPARE(match.captured(1), QStringLiteral("xcb"));
    QCOMPARE(fromJson(match.captured(2)), arguments);
  }

  // A second start on the same data folder hands its arguments to the running program and ends before it opens the
  // store or the session; once the running program is killed, the next start runs in its place.
  void laterStartHandsOverToTheRunningProgram() {
    QTemporaryDir data;
    Program first(data.path(), {});
    QVERIFY2(first.waitFor(QStringLiteral("\\[HostConnection\\] started")).hasMatch(), qPrintable(first.output()));
    // The running program opens its store at start-up, to finish what a stopped one left of its work.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data.filePath(QStringLiteral("zelmora.db.sqlite"))), 30000);

    const QStringList arguments{QStringLiteral("zelmora://login-callback?code=a1#token"), QStringLiteral("عميل")};
    Program second(data.path(), arguments);
    const QString secondOutput = second.waitForEnd();
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY2(secondOutput.contains(QStringLiteral("took this start's arguments")), qPrintable(secondOutput));
    for (const char* component : {"[HostConnection]", "[LocalDbService]", "[AppDatabase]", "[SupabaseService]"})
      QVERIFY2(!secondOutput.contains(component), qPrintable(secondOutput));

    const QRegularExpressionMatch handedOver = first.waitFor(QStringLiteral("handed over its arguments (\\[.*\\])"));
    QVERIFY2(handedOver.hasMatch(), qPrintable(first.output()));
    QCOMPARE(fromJson(handedOver.captured(1)), arguments);
    QVERIFY2(first.waitFor(QStringLiteral("brings the window forward")).hasMatch(), qPrintable(first.output()));

    first.process().kill();  // no clean-up: the lock file and the socket stay behind
    first.process().waitForFinished();
    Program next(data.path(), {});
    QVERIFY2(next.waitFor(QStringLiteral("\\[HostConnection\\] started")).hasMatch(), qPrintable(next.output()));
  }

  // Closing the window ends the program within seconds, even on a machine whose name server never answers while
  // the program looks up whether the backend can be reached: nothing at the end waits for such a look-up.
  void closingTheWindowEndsTheProgram() {
    QTemporaryDir data;
    QTemporaryDir work;
    QFile settings(work.filePath(QStringLiteral(".env")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=key\n");
    settings.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZELMORA_DEAF_NAME_SERVER));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    Program program(data.path(), {}, environment, work.path());
    QVERIFY2(program.waitFor(QStringLiteral("\\[DeafNameServer\\] holding")).hasMatch(), qPrintable(program.output()));

    QTRY_VERIFY_WITH_TIMEOUT(closeWindowsOf(program.process().processId()), 30000);
    QVERIFY2(program.process().waitForFinished(15000), qPrintable(program.output()));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
  }
};

QTEST_GUILESS_MAIN(LinuxHostTest)
#include "tst_linux_host.moc"
