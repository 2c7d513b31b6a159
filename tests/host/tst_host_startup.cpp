/*
 * Runs the host's start-up, runHost(), against a platform that does nothing but note each call and
 * give the answers a test has set. The list of calls and the exit code then show which steps were
 * taken, in what order, and where a failed start stopped. A second test checks what was handed on:
 * the command line to the application and the request for the main window.
 */
#include <QtTest>

#include "host_platform.h"
#include "startup.h"

namespace {

// Writes down every call the start-up makes, in order, and answers as the row of the table says.
class RecordingPlatform final : public HostPlatform {
 public:
  // Compared as a whole with the expected list, so an extra, missing or swapped call fails the
  // test.
  QStringList calls;
  // Left as they are, these answers describe a start from a console that succeeds.
  bool parentConsole = true;
  bool debugger = false;
  bool libraryFound = true;
  bool windowOpens = true;
  int applicationResult = 0;
  // One argument outside ASCII and one empty, both easily damaged or dropped on the way to the
  // application.
  std::vector<std::string> commandLine{"عربي", ""};
  std::vector<std::string> argumentsRun;
  MainWindowRequest windowRequest;

  bool attachParentConsole() override { return record("attach console", parentConsole); }
  bool debuggerPresent() override { return record("ask for debugger", debugger); }
  void openDebuggerConsole() override { calls << QStringLiteral("debugger console"); }
  void initialiseCom() override { calls << QStringLiteral("COM"); }
  void uninitialiseCom() override { calls << QStringLiteral("uninitialise COM"); }
  std::vector<std::string> arguments() override {
    calls << QStringLiteral("arguments");
    return commandLine;
  }
  bool loadApplication() override { return record("load", libraryFound); }
  bool openWindow(const MainWindowRequest& request) override {
    windowRequest = request;
    return record("open window", windowOpens);
  }
  void quitWhenClosed() override { calls << QStringLiteral("quit when closed"); }
  int runApplication(const std::vector<std::string>& arguments) override {
    argumentsRun = arguments;
    calls << QStringLiteral("run");
    return applicationResult;
  }

 private:
  // Notes the call before answering, so a step that fails is still the last entry in the list.
  bool record(const char* call, bool answer) {
    calls << QString::fromLatin1(call);
    return answer;
  }
};

}  // namespace

// The order of the start-up steps and the exit code, for each way a start can go.
class HostStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void runsTheStepsInOrder_data() {
    QTest::addColumn<bool>("parentConsole");
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<bool>("libraryFound");
    QTest::addColumn<bool>("windowOpens");
    QTest::addColumn<int>("applicationResult");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("exitCode");

    // The steps shared by the starts that succeed; those rows only put their console steps in
    // front.
    const QStringList run{"COM", "arguments", "load", "open window", "quit when closed", "run", "uninitialise COM"};
    // With a parent console attached, the debugger is not asked for at all.
    QTest::newRow("started from a console")
        << true << false << true << true << 0 << QStringList{"attach console"} + run << 0;
    QTest::newRow("double click") << false << false << true << true << 0
                                  << QStringList{"attach console", "ask for debugger"} + run << 0;
    QTest::newRow("under a debugger without a console")
        << false << true << true << true << 0
        << QStringList{"attach console", "ask for debugger", "debugger console"} + run << 0;
    // A failed load ends the start with exit code 1: no window is requested, and the expected list
    // stops at "load".
    QTest::newRow("application library missing")
        << true << false << false << true << 0 << QStringList{"attach console", "COM", "arguments", "load"} << 1;
    QTest::newRow("window cannot be opened")
        << true << false << true << false << 0
        << QStringList{"attach console", "COM", "arguments", "load", "open window"} << 1;
    // The application's result of 1 becomes the exit code, and "run" is the last call; after a
    // result of 0, "uninitialise COM" follows.
    QTest::newRow("application cannot start")
        << true << false << true << true << 1
        << QStringList{"attach console", "COM", "arguments", "load", "open window", "quit when closed", "run"} << 1;
  }
  void runsTheStepsInOrder() {
    RecordingPlatform platform;
    QFETCH(bool, parentConsole);
    QFETCH(bool, debugger);
    QFETCH(bool, libraryFound);
    QFETCH(bool, windowOpens);
    QFETCH(int, applicationResult);
    QFETCH(QStringList, calls);
    QFETCH(int, exitCode);
    platform.parentConsole = parentConsole;
    platform.debugger = debugger;
    platform.libraryFound = libraryFound;
    platform.windowOpens = windowOpens;
    platform.applicationResult = applicationResult;

    QCOMPARE(runHost(platform), exitCode);
    QCOMPARE(platform.calls, calls);
  }

  void handsTheArgumentsAndTheMainWindowOver() {
    RecordingPlatform platform;
    QCOMPARE(runHost(platform), 0);
    // The arguments must arrive unchanged and in order, the empty one included.
    QCOMPARE(platform.argumentsRun, platform.commandLine);
    QCOMPARE(QString::fromUtf16(platform.windowRequest.title), QStringLiteral("Zelmora Pro"));
    QCOMPARE(QPoint(platform.windowRequest.origin.x, platform.windowRequest.origin.y), QPoint(10, 10));
    QCOMPARE(QSize(platform.windowRequest.size.width, platform.windowRequest.size.height), QSize(1280, 720));
  }
};

// No application object is created, since runHost() is given its platform as a parameter.
QTEST_APPLESS_MAIN(HostStartupTest)
#include "tst_host_startup.moc"
