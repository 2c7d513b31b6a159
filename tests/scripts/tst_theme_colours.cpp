/*
 * Scans QML text line by line for hand-written colours and fails when one turns up outside the
 * theme file. A table of sample lines first pins down what the scanning function catches and lets
 * through; the same function then runs over the QML files below app/ in the folder that
 * ZELMORA_SOURCE_DIR names. The theme file is scanned too, but there a colour must be found.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Every colour of the screens comes from the theme: AppTheme.qml names each one with its light and dark value, and
// no other QML file of app/ writes a colour by hand: as a hex code, by a colour's name ("white") or by its numbers
// (Qt.rgba(1, 1, 1, 0.5)). Translucent mixes of the theme's tokens (Qt.alpha(AppTheme.error, 0.1)) and "transparent"
// are fine.
namespace {

// Relative to app/, because the scan compares it with the result of relativeFilePath(). When
// AppTheme.qml moves, this must follow, or the test fails for want of a theme.
const QString kTheme = QStringLiteral("presentation/frame/AppTheme.qml");

// The hand-written colours of `text`, one "line: colour" each.
QStringList coloursIn(const QString& text) {
  // The closing \b rejects digit runs of other lengths: in #1042 the three-digit branch takes
  // #104, but no word boundary follows before the 2, so the invoice number is not reported.
  static const QRegularExpression hex(QStringLiteral(R"x(#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})\b)x"));
  // A name given as a value (after ":", "?", "(" or ","), not a key compared against ("case \"red\":").
  static const QRegularExpression name(QStringLiteral(
      R"x([:?(,]\s*"(white|black|red|green|blue|yellow|orange|purple|pink|gray|grey|darkgray|lightgray)")x"),
      QRegularExpression::CaseInsensitiveOption);
  // Only the first argument decides: a digit or a dot after the bracket marks a literal, while
  // Qt.rgba(tone.r, ...) starts with a letter and passes.
  static const QRegularExpression numbers(QStringLiteral(R"x(Qt\.(rgba|hsla|hsva)\(\s*[\d.])x"));
  QStringList found;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Findings of one line are grouped by pattern, hex first, then names, then numbers, whatever
    // their position; a test row mixing kinds must list them in that order.
    for (const QRegularExpressionMatch& match : hex.globalMatch(lines[i]))
      found << QStringLiteral("%1: %2").arg(i + 1).arg(match.captured());
    for (const QRegularExpressionMatch& match : name.globalMatch(lines[i]))
      found << QStringLiteral("%1: %2").arg(i + 1).arg(match.captured(1));
    for (const QRegularExpressionMatch& match : numbers.globalMatch(lines[i]))
      found << QStringLiteral("%1: Qt.%2").arg(i + 1).arg(match.captured(1));
  }
  return found;
}

}  // namespace

class ThemeColoursTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row is a single line, so its expected findings carry the number 1. Comments are scanned
  // like code, as the row with the old red requires.
  void theRuleReadsEachKindOfLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a hex colour") << R"(color: "#EF4444")" << QStringList{"1: #EF4444"};
    QTest::newRow("one with its opacity") << R"(color: "#99000000")" << QStringList{"1: #99000000"};
    QTest::newRow("a short one") << R"(border.color: "#fff")" << QStringList{"1: #fff"};
    QTest::newRow("two in a choice") << R"(color: busy ? "#10B981" : "#F59E0B")"
                                     << QStringList{"1: #10B981", "1: #F59E0B"};
    QTest::newRow("one in a comment") << "// the old red (#E53935)" << QStringList{"1: #E53935"};
    QTest::newRow("a name") << R"(color: "white")" << QStringList{"1: white"};
    QTest::newRow("a name in a choice") << R"(color: active ? "white" : AppTheme.text)" << QStringList{"1: white"};
    QTest::newRow("a name mixed") << R"(color: Qt.alpha("black", 0.3))" << QStringList{"1: black"};
    QTest::newRow("numbers") << "color: Qt.rgba(0.39, 0.4, 0.95, 0.12)" << QStringList{"1: Qt.rgba"};
    QTest::newRow("a token") << "color: AppTheme.error" << QStringList{};
    QTest::newRow("a token's parts") << "color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)" << QStringList{};
    QTest::newRow("a mix of tokens") << "color: Qt.alpha(AppTheme.brand, 0.12)" << QStringList{};
    QTest::newRow("transparent") << R"(color: "transparent")" << QStringList{};
    QTest::newRow("a kind's key") << R"(case "red": return AppTheme.error)" << QStringList{};
    QTest::newRow("an invoice number") << R"(text: "فاتورة #1042")" << QStringList{};
  }
  void theRuleReadsEachKindOfLine() {
    QFETCH(QString, line);
    QFETCH(QStringList, found);
    QCOMPARE(coloursIn(line), found);
  }

  void onlyTheThemeNamesColours() {
    const QString app = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + QStringLiteral("/app");
    QDirIterator files(app, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList findings;
    int read = 0;
    bool themeRead = false;
    while (files.hasNext()) {
      const QString path = QDir(app).relativeFilePath(files.next());
      QFile file(QDir(app).filePath(path));
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
      const QStringList found = coloursIn(QString::fromUtf8(file.readAll()));
      ++read;
      if (path == kTheme) {
        // Shows that the scan still finds something in real QML; patterns that match nothing would
        // otherwise leave the findings empty and the test green.
        themeRead = !found.isEmpty();
        continue;
      }
      for (const QString& colour : found) findings << path + u':' + colour;
    }
    // With the variable unset the path becomes /app, where the iterator would normally find
    // nothing; the count keeps such an empty run from passing.
    QVERIFY2(read > 100, "app/ was not found");
    QVERIFY2(themeRead, "AppTheme.qml names no colour");
    for (const QString& finding : findings) qWarning().noquote() << finding;
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 colours outside the theme").arg(findings.size())));
  }
};

QTEST_GUILESS_MAIN(ThemeColoursTest)
#include "tst_theme_colours.moc"
