/*
 * Copies the built program into a numbered folder, starts it there under wine, and compares its
 * exit code and the report it left in data/report.txt with what is expected. One plain run in dark
 * mode is made up front and shared by the tests that need no special arguments or environment; the
 * others install and run a copy of their own. The format of the executable and its imported
 * libraries are read with objdump instead, without starting the program.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString kProgram = QStringLiteral("Zelmora Pro.exe");

// What the test application wrote of one run of the program, as "key value" lines, and how the program ended.
struct ProgramRun {
  // Differs from the 0 and 1 that the tests expect, so a result that was not filled in cannot
  // pass.
  int exitCode = -1;
  QString output;
  QList<QPair<QString, QString>> lines;

  // A key may occur on several lines, as "argument" and "version" do; their values come back in
  // the order written.
  QStringList values(const QString& key) const {
    QStringList found;
    for (const auto& [lineKey, value] : lines)
      if (lineKey == key) found << value;
    return found;
  }
  // The first value, or a null string when the key was not written, so a missing line fails a
  // comparison instead of reading past the list.
  QString value(const QString& key) const { return values(key).value(0); }
  // The lines whose key is one of `keys`, in the order they were written.
  QStringList sequence(const QStringList& keys) const {
    QStringList found;
    for (const auto& [key, value] : lines)
      if (keys.contains(key)) found << key + ' ' + value;
    return found;
  }
};

// Arguments travel as hex, so spaces, quotes and line breaks in them cannot disturb the line
// format. An empty argument is a line with an empty value and decodes to an empty string.
QStringList decodedArguments(const ProgramRun& run) {
  QStringList arguments;
  for (const QString& encoded : run.values(QStringLiteral("argument")))
    arguments << QString::fromUtf8(QByteArray::fromHex(encoded.toLatin1()));
  return arguments;
}

// A tool that cannot be started gives an empty string, which the callers' checks on the text then
// reject.
QString runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished();
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// The Windows program built by mingw-w64, checked as a file and run under wine with a test application in place of
// the real one.
class WindowsHostTest : public QObject {
  Q_OBJECT

 private:
  // Holds the installed copies and is deleted with them when the test object goes.
  QTemporaryDir m_dir;
  int m_installs = 0;
  // The run made in initTestCase with the app mode set to dark; the tests read it and do not
  // change it.
  ProgramRun m_plain;

  // The program as installed: "Zelmora Pro.exe" and, with `withLibrary`, the test application as data\app.dll.
  QString install(bool withLibrary) {
    // A new number for each install, so a report left by one run cannot be taken for that of
    // another.
    const QString folder = m_dir.filePath(QString::number(++m_installs));
    const QString built = QStringLiteral(ZELMORA_WINDOWS_HOST_DIR);
    QDir().mkpath(folder + QStringLiteral("/data"));
    if (!QFile::copy(built + '/' + kProgram, folder + '/' + kProgram)) return {};
    if (withLibrary && !QFile::copy(built + QStringLiteral("/data/app.dll"), folder + QStringLiteral("/data/app.dll")))
      return {};
    return folder;
  }

  // Runs the installed program to its end and reads its report. Entries of `environment` are
  // "NAME=value"; without `workingFolder` the program starts in its own folder.
  ProgramRun run(const QString& folder, const QStringList& arguments, const QStringList& environment = {},
                 const QString& workingFolder = {}) {
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // An empty override turns off mscoree and mshtml, so wine does not offer to install Mono or
    // Gecko in a new prefix; the other entry keeps it from making desktop menu entries.
    variables.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    // Wine reads the Unix command line in the locale's encoding, so the Arabic arguments need a
    // UTF-8 locale.
    variables.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Split at the first '=', so a value may contain further ones. Inserted last, so a caller can
    // replace the settings above.
    for (const QString& variable : environment) variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(variables);
    process.setWorkingDirectory(workingFolder.isEmpty() ? folder : workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(ZELMORA_WINE), QStringList{folder + '/' + kProgram} + arguments);

    ProgramRun result;
    if (!process.waitForFinished(120000)) process.kill();
    result.output = QString::fromUtf8(process.readAll());
    // A crash seen by QProcess becomes -1, so its code is not mistaken for one the program chose
    // to return.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QFile report(folder + QStringLiteral("/data/report.txt"));
    // Without a report the list stays empty. A line is cut at its first space: "window-rect 10 10
    // 1280 720" gives the key "window-rect" and the value "10 10 1280 720".
    if (report.open(QIODevice::ReadOnly))
      for (const QString& line : QString::fromUtf8(report.readAll()).split('\n', Qt::SkipEmptyParts))
        result.lines.append({line.section(' ', 0, 0), line.section(' ', 1)});
    return result;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    // The test application writes the app mode into the registry, which lives in the prefix, so
    // the runs need one made for them.
    QVERIFY2(qEnvironmentVariableIsSet("WINEPREFIX"), "runs in the wine prefix that the test fixture makes");
    const QString folder = install(true);
    QVERIFY(!folder.isEmpty());
    // Dark is fixed here because titleBarFollowsTheAppMode reuses this run for its "dark" row.
    m_plain = run(folder, {}, {QStringLiteral("ZELMORA_TEST_APP_MODE=dark")});
    QVERIFY2(m_plain.exitCode == 0, qPrintable(m_plain.output));
  }

  void isA64BitWindowsGuiProgram() {
    const QString headers = runTool(QStringLiteral(ZELMORA_OBJDUMP),
                                    {QStringLiteral("-p"), QStringLiteral(ZELMORA_WINDOWS_HOST_DIR) + '/' + kProgram});
    QVERIFY(headers.contains(QStringLiteral("file format pei-x86-64")));
    QVERIFY(headers.contains(QRegularExpression(QStringLiteral("Magic\\s+020b\\s+\\(PE32\\+\\)"))));
    // With the GUI subsystem Windows opens no console window for the program.
    QVERIFY(headers.contains(QRegularExpression(QStringLiteral("Subsystem\\s+00000002\\s+\\(Windows GUI\\)"))));

    // Only the system's libraries: no Qt, and the compiler's runtime is linked in.
    QStringList libraries;
    // Import names differ in case between libraries, so they are lowered before they are compared.
    for (const auto& match : QRegularExpression(QStringLiteral("DLL Name: (\\S+)")).globalMatch(headers))
      libraries << match.captured(1).toLower();
    // Also proves that the pattern found imports at all; with an empty list the loop below would
    // pass without checking anything.
    QVERIFY(libraries.contains(QStringLiteral("kernel32.dll")));
    for (const QString& library : libraries)
      QVERIFY2(!library.contains(QRegularExpression(QStringLiteral("qt|stdc\\+\\+|libgcc|pthread"))),
               qPrintable(library));
  }

  void carriesItsIconVersionAndManifest() {
    // Comparing the whole list also requires that the icon group holds exactly one image.
    QCOMPARE(m_plain.values(QStringLiteral("icon")), QStringList{QStringLiteral("256x256 32-bit png")});
    // The bytes appear in memory order, low byte first: the words 0x0409 and 0x04e4 read as 09 04
    // e4 04.
    QCOMPARE(m_plain.value(QStringLiteral("version-translation")), QStringLiteral("0904e404"));  // 0x409, 1252
    QCOMPARE(m_plain.values(QStringLiteral("version")),
             (QStringList{"CompanyName=Zelmora", "FileDescription=Zelmora Pro", "FileVersion=1.0.11+15",
                          "InternalName=Zelmora Pro", "LegalCopyright=Copyright (C) Zelmora. All rights reserved.",
                          "OriginalFilename=Zelmora Pro.exe", "ProductName=Zelmora Pro", "ProductVersion=1.0.11+15"}));

    // The XML is reported as hex because its line breaks would split the report line.
    QXmlStreamReader manifest(QByteArray::fromHex(m_plain.value(QStringLiteral("manifest")).toLatin1()));
    QMap<QString, QString> found;
    while (!manifest.atEnd()) {
      if (manifest.readNext() != QXmlStreamReader::StartElement) continue;
      // Compared before the reader moves on; readElementText below advances it, so the view is not
      // read again after that.
      const QStringView name = manifest.name();
      if (name == u"requestedExecutionLevel") {
        found["level"] = manifest.attributes().value("level").toString();
        found["uiAccess"] = manifest.attributes().value("uiAccess").toString();
      } else if (name == u"supportedOS") {
        // Each supportedOS element overwrites the entry before it, so with two of them the last Id
        // would be compared.
        found["supportedOS"] = manifest.attributes().value("Id").toString();
      } else if (name == u"dpiAwareness") {
        found["dpiAwareness"] = manifest.readElementText();
      }
    }
    // The loop also ends at a parse error, so a damaged manifest has to be told apart from a
    // finished one.
    QVERIFY2(!manifest.hasError(), qPrintable(manifest.errorString()));
    QCOMPARE(found, (QMap<QString, QString>{{"level", "asInvoker"},
                                            {"uiAccess", "false"},
                                            {"supportedOS", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
                                            {"dpiAwareness", "PerMonitorV2"}}));
  }

  void argumentsReachTheApplicationUnchanged_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("arabic") << QStringList{QStringLiteral("فاتورة"), QStringLiteral("عميل ١٢")};
    // Empty arguments at both ends, where they are most easily lost when a command line is joined
    // and split again.
    QTest::newRow("empty") << QStringList{QString(), QStringLiteral("after"), QString()};
    QTest::newRow("toolkit options") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                    QStringLiteral("-style"), QStringLiteral("fusion")};
    // The second argument needs quotes for its spaces, and its final backslash would escape the
    // closing quote if it were not doubled on the way.
    QTest::newRow("quotes and backslashes")
        << QStringList{QStringLiteral("a \"quoted\" word"), QStringLiteral("C:\\folder with space\\")};
  }
  void argumentsReachTheApplicationUnchanged() {
    QFETCH(QStringList, arguments);
    const ProgramRun result = run(install(true), arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(decodedArguments(result), arguments);
    // Separates "no arguments", reported as 0, from a run that wrote no report.
    QCOMPARE(result.value(QStringLiteral("argument-end")), QString::number(arguments.size()));
  }

  void windowHostsTheApplicationsView() {
    QCOMPARE(m_plain.value(QStringLiteral("window-class")), QStringLiteral("HOST_RUNNER_WIN32_WINDOW"));
    QCOMPARE(m_plain.value(QStringLiteral("window-title")), QStringLiteral("Zelmora Pro"));
    QCOMPARE(m_plain.value(QStringLiteral("window-rect")), QStringLiteral("10 10 1280 720"));  // 96 dpi
    QCOMPARE(m_plain.value(QStringLiteral("view-embedded")), QStringLiteral("1"));
    QCOMPARE(m_plain.value(QStringLiteral("view-focused")), QStringLiteral("1"));
    // Shown only once the application has drawn.
    QCOMPARE(m_plain.value(QStringLiteral("visible-before-frame")), QStringLiteral("0"));
    QCOMPARE(m_plain.value(QStringLiteral("visible-after-frame")), QStringLiteral("1"));
    // A message the application handles is answered by it alone; the font change reaches it.
    QCOMPARE(m_plain.value(QStringLiteral("handled-message-result")), QStringLiteral("42"));
    QCOMPARE(m_plain.value(QStringLiteral("fonts-changed")), QStringLiteral("1"));
    // Moved to a monitor of another density: the suggested rectangle, the view still filling the window.
    QCOMPARE(m_plain.value(QStringLiteral("window-rect-after-dpi-change")), QStringLiteral("100 80 1200 800"));
    // A resize alone would leave the view at its old size, so the program has to fit it again.
    QCOMPARE(m_plain.value(QStringLiteral("view-embedded-after-dpi-change")), QStringLiteral("1"));
    // Closed by the user: the loop ended with exit code 0, and the view was left for the application to close.
    QCOMPARE(m_plain.exitCode, 0);
    QCOMPARE(m_plain.value(QStringLiteral("window-after-close")), QStringLiteral("destroyed"));
    // Windows destroys child windows with their parent, so the view can outlive the window only if
    // it was detached first.
    QCOMPARE(m_plain.value(QStringLiteral("view-after-close")), QStringLiteral("alive"));
  }

  // Each expected list joins the attribute calls with the mode changes, so it fixes their order as
  // well as their values. Nothing follows "app-mode none": a removed preference leaves the title
  // bar as it was.
  void titleBarFollowsTheAppMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("sequence");
    // Attribute 20 is the dark title bar. The mode changes while the program runs, then the preference goes.
    QTest::newRow("dark") << "dark"
                          << QStringList{"window-attribute 20 1", "app-mode light", "window-attribute 20 0",
                                         "app-mode none"};
    QTest::newRow("light") << "light"
                           << QStringList{"window-attribute 20 0", "app-mode dark", "window-attribute 20 1",
                                          "app-mode none"};
    // No attribute line comes before "app-mode dark", because without a preference the new
    // window's title bar is not touched.
    QTest::newRow("no preference") << "none" << QStringList{"app-mode dark", "window-attribute 20 1", "app-mode none"};
  }
  void titleBarFollowsTheAppMode() {
    QFETCH(QString, mode);
    QFETCH(QStringList, sequence);
    // The plain run already started in dark mode; the other rows need a run of their own.
    const ProgramRun result =
        mode == u"dark" ? m_plain : run(install(true), {}, {QStringLiteral("ZELMORA_TEST_APP_MODE=") + mode});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(result.sequence({QStringLiteral("window-attribute"), QStringLiteral("app-mode")}), sequence);
  }

  // A library planted in the working folder is never loaded in place of the missing one beside the program.
  void missingLibraryEndsWithOne() {
    const QString program = install(false);
    // A complete second copy, used as the working folder, offers data/app.dll under the relative
    // path that the program's own folder lacks.
    const QString planted = install(true);
    const ProgramRun result = run(program, {QStringLiteral("عربي")}, {}, planted);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.lines.isEmpty());
    // The test application writes beside itself, so a report here would show that the planted copy
    // was loaded.
    QVERIFY(!QFile::exists(planted + QStringLiteral("/data/report.txt")));
  }

  void applicationThatCannotStartEndsWithOne() {
    const ProgramRun result = run(install(true), {}, {QStringLiteral("ZELMORA_TEST_START=fail")});
    QCOMPARE(result.exitCode, 1);
    // A missing library ends with 1 as well; this line proves that the application was loaded and
    // entered before it refused.
    QCOMPARE(result.value(QStringLiteral("argument-end")), QStringLiteral("0"));
  }
};

// QProcess needs an application object, but the test itself opens no window.
QTEST_GUILESS_MAIN(WindowsHostTest)
#include "tst_windows_host.moc"
