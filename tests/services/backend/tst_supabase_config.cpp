/*
 * Writes small settings files into temporary folders and checks what SupabaseConfig::load makes of
 * them. Load takes a list of paths and reports problems through isValid and the error text instead
 * of throwing, so the tests inspect the returned object. Each test has its own folders, which are
 * deleted when it ends.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "services/backend/supabase_config.h"

namespace {
void write(const QString& path, const QByteArray& content) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content);
}
}  // namespace

// The `.env` file: the first of the places it is looked for wins, its lines are read as a shell would, and a
// missing file or key becomes the Arabic message every backend call then fails with.
class SupabaseConfigTest : public QObject {
  Q_OBJECT

 private slots:
  void firstFoundFileWins() {
    QTemporaryDir beside, config, working;
    write(config.filePath(".env"), "SUPABASE_URL=https://config.example\nSUPABASE_ANON_KEY=k2\n");
    write(working.filePath(".env"), "SUPABASE_URL=https://working.example\nSUPABASE_ANON_KEY=k3\n");
    // The order of this list is the order of preference. The first folder has no file yet, so the
    // search has to pass over it.
    const QStringList paths{beside.filePath(".env"), config.filePath(".env"), working.filePath(".env")};
    QCOMPARE(SupabaseConfig::load(paths).url, QStringLiteral("https://config.example"));
    write(beside.filePath(".env"), "SUPABASE_URL=https://beside.example\nSUPABASE_ANON_KEY=k1\n");
    // The same list now gives another answer, so load looks at the disk on each call.
    const SupabaseConfig found = SupabaseConfig::load(paths);
    QCOMPARE(found.url, QStringLiteral("https://beside.example"));
    QCOMPARE(found.sourcePath, beside.filePath(".env"));
    QVERIFY(found.isValid());
  }

  void linesAreReadAsAShellWould() {
    QTemporaryDir folder;
    // Covers a comment, a blank line, an export prefix, both kinds of quotes and spaces around the
    // equals sign.
    write(folder.filePath(".env"),
          "# the project\n\nexport SUPABASE_URL=\"http://127.0.0.1:54321/\"\nSUPABASE_ANON_KEY='ey.key=='\n"
          "ZELMORA_REACHABILITY_RESOLVER = 9.9.9.9\n");
    const SupabaseConfig config = SupabaseConfig::load({folder.filePath(".env")});
    QVERIFY2(config.isValid(), qPrintable(config.error));
    // The closing slash is dropped.
    QCOMPARE(config.url, QStringLiteral("http://127.0.0.1:54321"));
    // Only the first equals sign separates key from value, so those at the end of the key survive.
    QCOMPARE(config.anonKey, QStringLiteral("ey.key=="));
    // Taken from the address, without scheme or port.
    QCOMPARE(config.reachabilityHost, QStringLiteral("127.0.0.1"));
    QCOMPARE(config.reachabilityResolver, QStringLiteral("9.9.9.9"));
  }

  void problemsBecomeTheConfigurationError_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QByteArray() << QStringLiteral("ملف إعدادات الخادم (.env) غير موجود");
    QTest::newRow("no key") << QByteArray("SUPABASE_URL=https://x.example\n")
                            << QStringLiteral("لا يحتوي على SUPABASE_URL و SUPABASE_ANON_KEY");
    QTest::newRow("not an address") << QByteArray("SUPABASE_URL=ftp://x.example\nSUPABASE_ANON_KEY=k\n")
                                    << QStringLiteral("عنوان الخادم في ملف الإعدادات (.env) غير صالح");
  }

  void problemsBecomeTheConfigurationError() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir folder;
    // Empty content means that no file is written at all, which is the "no file" case.
    if (!content.isEmpty()) write(folder.filePath(".env"), content);
    const SupabaseConfig config = SupabaseConfig::load({folder.filePath(".env")});
    QVERIFY(!config.isValid());
    // Looks for a part of the text, so the message may say more around it.
    QVERIFY2(config.error.contains(message), qPrintable(config.error));
  }
};

QTEST_GUILESS_MAIN(SupabaseConfigTest)
#include "tst_supabase_config.moc"
