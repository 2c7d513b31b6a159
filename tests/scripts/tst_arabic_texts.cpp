#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Every text a person reads is Arabic. Latin letters stand only for what has no Arabic form: the names of products
// (this program's own, the formats and services it names), codes (identifiers, invoice prefixes, addresses: any token
// with a digit, "_", "@" or ".") and units. This test reads every QML file and every C++ file of app/ and fails on a
// Latin word outside the allow-list in:
// - a string literal holding Arabic letters (QML or C++): a sentence shown to the user;
// - a QML literal given to a property that shows text ("text:", "title:", "label:", ...);
// - a C++ literal of the screens that labels a value ("ID: " + id), outside logs and exceptions.
namespace {

// Phrases first (a product name that holds a common word), then single words.
const QStringList& allowedPhrases() {
  static const QStringList phrases{QStringLiteral("Zelmora Pro Admin"), QStringLiteral("Zelmora Pro")};
  return phrases;
}

const QSet<QString>& allowedWords() {
  static const QSet<QString> words{// products and formats named by their makers
                                   QStringLiteral("Zelmora"), QStringLiteral("PDF"), QStringLiteral("JSON"),
                                   QStringLiteral("Excel"), QStringLiteral("YouTube"),
                                   // codes: the address scheme, examples of invoice prefixes
                                   QStringLiteral("https"), QStringLiteral("AH"), QStringLiteral("OWN"),
                                   // units
                                   QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("kg"),
                                   // keys as the keyboard names them
                                   QStringLiteral("Enter"), QStringLiteral("Esc"), QStringLiteral("Delete"),
                                   QStringLiteral("Ctrl"), QStringLiteral("Tab"), QStringLiteral("Shift")};
  return words;
}

// A string literal's text, its escapes blanked out.
QString withoutEscapes(QString text) {
  static const QRegularExpression escape(QStringLiteral(R"x(\\(u[0-9A-Fa-f]{4}|.))x"));
  return text.replace(escape, QStringLiteral(" "));
}

bool hasArabic(const QString& text) {
  static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
  return arabic.match(text).hasMatch();
}

// The Latin words of `text` that the allow-list does not hold. A token with a digit, "_", "@" or "." is a code and
// a single letter a symbol: neither counts.
QStringList latinWords(QString text) {
  text = withoutEscapes(text);
  for (const QString& phrase : allowedPhrases()) text.replace(phrase, QStringLiteral(" "));
  static const QRegularExpression token(QStringLiteral(R"x((?<![\w.@/])[A-Za-z][\w.@\-]*)x"));
  static const QRegularExpression word(QStringLiteral("^[A-Za-z]{2,}$"));
  QStringList found;
  for (const QRegularExpressionMatch& match : token.globalMatch(text)) {
    QString candidate = match.captured();
    while (candidate.endsWith(u'.') || candidate.endsWith(u'-')) candidate.chop(1);
    if (word.match(candidate).hasMatch() && !allowedWords().contains(candidate)) found << candidate;
  }
  return found;
}

const QRegularExpression& stringLiteral() {
  static const QRegularExpression literal(QStringLiteral(R"x("((?:[^"\\\n]|\\.)*)")x"));
  return literal;
}

// The shown literals of one line of a QML file.
QStringList shownInQml(const QString& line) {
  static const QRegularExpression shownProperty(QStringLiteral(
      R"x(\b(?:text|title|label|placeholderText|placeholder|subtitle|description|badge|message|caption|hint|heading|detail|note)\s*:\s*"((?:[^"\\\n]|\\.)*)")x"));
  QStringList shown;
  for (const QRegularExpressionMatch& match : stringLiteral().globalMatch(line))
    if (hasArabic(match.captured(1))) shown << match.captured(1);
  for (const QRegularExpressionMatch& match : shownProperty.globalMatch(line))
    if (!hasArabic(match.captured(1))) shown << match.captured(1);
  return shown;
}

// The shown literals of one line of a C++ file; `screens`: the file belongs to app/presentation.
QStringList shownInCpp(const QString& line, bool screens) {
  static const QRegularExpression label(QStringLiteral(R"x("([A-Za-z][A-Za-z ]*: )"\)?\s*\+)x"));
  static const QRegularExpression logOrError(
      QStringLiteral(R"x(\bq(C?Warning|C?Debug|C?Info|C?Critical)\b|<<|Error\(|\blog\()x"));
  QStringList shown;
  for (const QRegularExpressionMatch& match : stringLiteral().globalMatch(line))
    if (hasArabic(match.captured(1))) shown << match.captured(1);
  if (screens && !logOrError.match(line).hasMatch())
    for (const QRegularExpressionMatch& match : label.globalMatch(line)) shown << match.captured(1);
  return shown;
}

bool isComment(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(u'*') || trimmed.startsWith(QLatin1String("/*"));
}

// "file:line: word «literal»" for every Latin word shown.
QStringList findingsIn(const QString& relativePath, const QString& content) {
  const bool qml = relativePath.endsWith(QLatin1String(".qml"));
  const bool screens = relativePath.startsWith(QLatin1String("presentation/"));
  QStringList findings;
  const QStringList lines = content.split(u'\n');
  for (qsizetype index = 0; index < lines.size(); ++index) {
    if (isComment(lines[index])) continue;
    const QStringList shown = qml ? shownInQml(lines[index]) : shownInCpp(lines[index], screens);
    for (const QString& text : shown)
      for (const QString& found : latinWords(text))
        findings << QStringLiteral("%1:%2: %3 «%4»").arg(relativePath).arg(index + 1).arg(found, text);
  }
  return findings;
}

}  // namespace

class ArabicTextsTest : public QObject {
  Q_OBJECT

 private slots:
  // The rule on lines of each kind, so that the check over app/ is known to see what it must.
  void theRuleReadsEachKindOfLine_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("found");
    const QString qml = QStringLiteral("presentation/settings/View.qml");
    const QString screen = QStringLiteral("presentation/settings/view_state.cpp");
    const QString service = QStringLiteral("services/backend/config.cpp");
    QTest::newRow("Latin word in an Arabic label")
        << qml << QStringLiteral(R"x(title: "طابعة الفواتير الحرارية (Windows)")x") << QStringList{"Windows"};
    QTest::newRow("Latin-only shown text") << qml << QStringLiteral(R"x(text: "Continue")x") << QStringList{"Continue"};
    QTest::newRow("two words in a model entry")
        << qml << QStringLiteral(R"x({ size: 80, description: "نقاط البيع (POS / USB / Network)" })x")
        << QStringList{"POS", "USB", "Network"};
    QTest::newRow("product name, format and unit")
        << qml << QStringLiteral(R"x(text: "مرحباً بك في Zelmora Pro — تقرير PDF بعرض 80 mm")x") << QStringList{};
    QTest::newRow("escapes are not words") << qml << QStringLiteral(R"x(text: "سطر\nسطر \ue8b0")x") << QStringList{};
    QTest::newRow("keys and colours are not shown")
        << qml << QStringLiteral(R"x(objectName: "balanceCard"; color: "#10B981")x") << QStringList{};
    QTest::newRow("comment") << qml << QStringLiteral(R"x(// text: "Settings")x") << QStringList{};
    QTest::newRow("C++ sentence with a Latin word")
        << service << QStringLiteral(R"x(return QStringLiteral("تصدير نسخة Backup بنجاح");)x") << QStringList{"Backup"};
    QTest::newRow("codes in a C++ sentence")
        << service
        << QStringLiteral(R"x(QStringLiteral("ملف (.env) لا يحتوي على SUPABASE_URL أو user@shop.example");)x")
        << QStringList{};
    QTest::newRow("a screen's Latin label")
        << screen << QStringLiteral(R"x(return QStringLiteral("ID: ") + deviceId.right(8);)x") << QStringList{"ID"};
    QTest::newRow("a log line is not shown")
        << screen << QStringLiteral(R"x(qCWarning(lcUi()) << QStringLiteral("Sharing failed: ") + reason;)x")
        << QStringList{};
    QTest::newRow("labels outside the screens are not judged")
        << service << QStringLiteral(R"x(throw X(QStringLiteral("not a time: ") + value);)x") << QStringList{};
  }

  void theRuleReadsEachKindOfLine() {
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(QStringList, found);
    QStringList words;
    for (const QString& finding : findingsIn(file, line)) words << finding.section(u' ', 1, 1);
    QCOMPARE(words, found);
  }

  void everyShownTextIsArabic() {
    const QString app = qEnvironmentVariable("ZELMORA_SOURCE_DIR") + QStringLiteral("/app");
    QDirIterator files(app, {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList findings;
    int read = 0;
    while (files.hasNext()) {
      const QString path = files.next();
      QFile file(path);
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
      findings << findingsIn(QDir(app).relativeFilePath(path), QString::fromUtf8(file.readAll()));
      ++read;
    }
    QVERIFY2(read > 100, "app/ was not found");
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("Latin words shown to users:\n") + findings.join(u'\n')));
  }
};

QTEST_GUILESS_MAIN(ArabicTextsTest)
#include "tst_arabic_texts.moc"
