#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The Linux program with the real application: the arguments it was started with arrive in the application as
// typed, and options meant for the toolkit are not taken by it.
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
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zelmora.host.debug=true"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZELMORA_HOST_PROGRAM), arguments);

    // "[HostConnection] started on <platform> with arguments <JSON array>"
    const QRegularExpression started(QStringLiteral("started on (\\S+) with arguments (\\[.*\\])"));
    QString output;
    QRegularExpressionMatch match;
    const QDeadlineTimer deadline(60000);
    while (!(match = started.match(output)).hasMatch() && program.waitForReadyRead(int(deadline.remainingTime())))
      output += QString::fromUtf8(program.readAll());
    program.terminate();
    program.waitForFinished();
    QVERIFY2(match.hasMatch(), qPrintable(output));

    QCOMPARE(match.captured(1), QStringLiteral("xcb"));
    QStringList received;
    for (const QJsonValue& value : QJsonDocument::fromJson(match.captured(2).toUtf8()).array())
      received << value.toString();
    QCOMPARE(received, arguments);
  }
};

QTEST_GUILESS_MAIN(LinuxHostTest)
#include "tst_linux_host.moc"
