/*
 * Feeds UTF-16 text to wideToUtf8 and whole command lines to entryPointArguments, then compares
 * the results as byte arrays and string lists. Each table sets an input beside its expected
 * output. The two helpers bridge Qt's strings to the char16_t pointers and std::string that the
 * tested functions use.
 */
#include <QtTest>

#include "text_conversion.h"

namespace {

// The pointer belongs to the QString, so the string has to stay alive and unchanged while the
// result is in use.
const char16_t* wide(const QString& text) {
  return reinterpret_cast<const char16_t*>(text.utf16());
}

QByteArray bytes(const std::string& text) {
  return QByteArray::fromStdString(text);
}

}  // namespace

// Arguments reach the application as UTF-8 exactly, or as nothing at all when they are not valid UTF-16.
class HostTextTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsStrictly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("arabic") << QStringLiteral("فاتورة ١٢") << QStringLiteral("فاتورة ١٢").toUtf8();
    // A null QString still yields a pointer to a terminator, so this row covers empty text;
    // nullTextIsEmpty covers the null pointer.
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii option") << QStringLiteral("-platform") << QByteArray("-platform");
    QTest::newRow("two-byte and three-byte") << QStringLiteral("é€") << QByteArray("\xC3\xA9\xE2\x82\xAC");
    QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600") << QByteArray("a\xF0\x9F\x98\x80");
    // One bad unit voids the whole text: the valid "ab" before it is not kept.
    QTest::newRow("unpaired high surrogate at the end") << QStringLiteral("ab") + QChar(0xD800) << QByteArray();
    QTest::newRow("high surrogate before a letter") << QChar(0xD83D) + QStringLiteral("x") << QByteArray();
    QTest::newRow("lone low surrogate") << QStringLiteral("x") + QChar(0xDE00) + QStringLiteral("y") << QByteArray();
  }
  void convertsStrictly() {
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    QCOMPARE(bytes(wideToUtf8(wide(text))), utf8);
  }

  void nullTextIsEmpty() { QCOMPARE(bytes(wideToUtf8(nullptr)), QByteArray()); }

  void argumentsFollowTheProgramPath_data() {
    QTest::addColumn<QStringList>("commandLine");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("program only") << QStringList{QStringLiteral("C:\\Zelmora Pro.exe")} << QStringList();
    QTest::newRow("arabic, empty, option")
        << QStringList{QStringLiteral("C:\\Zelmora Pro.exe"), QStringLiteral("عربي"), QString(),
                       QStringLiteral("-platform"), QStringLiteral("offscreen")}
        << QStringList{QStringLiteral("عربي"), QString(), QStringLiteral("-platform"), QStringLiteral("offscreen")};
    // The damaged element becomes an empty string instead of vanishing, so "b" keeps its position.
    QTest::newRow("a damaged argument leaves the others")
        << QStringList{QStringLiteral("Zelmora Pro"), QStringLiteral("a") + QChar(0xDC00), QStringLiteral("b")}
        << QStringList{QString(), QStringLiteral("b")};
  }
  void argumentsFollowTheProgramPath() {
    QFETCH(QStringList, commandLine);
    QFETCH(QStringList, arguments);
    std::vector<const char16_t*> elements;
    // Taken by reference, so the pointers lead into the strings of commandLine, which outlives the
    // call.
    for (const QString& element : commandLine) elements.push_back(wide(element));
    QStringList converted;
    for (const std::string& argument : entryPointArguments(int(elements.size()), elements.data()))
      converted << QString::fromStdString(argument);
    QCOMPARE(converted, arguments);
  }

  // A count of 3 with a null list must not lead to an element being read.
  void noSplitGivesNoArguments() { QVERIFY(entryPointArguments(3, nullptr).empty()); }
};

QTEST_APPLESS_MAIN(HostTextTest)
#include "tst_host_text.moc"
