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
  Program(const QString& dataFolder, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelmora.*.debug=true"));
    environment.insert(QStringLiteral("ZELMORA_DATA_DIR"), dataFolder);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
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
};

QTEST_GUILESS_MAIN(LinuxHostTest)
#include "tst_linux_host.moc"
