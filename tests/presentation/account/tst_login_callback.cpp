/*
 * Checks how a sign-in link is picked out of a program's arguments and what text opening a useless
 * link gives back. Both tests are tables: Qt Test runs a slot once for each row laid out by the
 * slot of the same name ending in _data. The search is a static call that needs no client, while
 * opening a link gets a new client, an empty credential store and a callback for its row, and ends
 * by confirming that no session came of it.
 */
#include <QtTest>

#include "await_task.h"
#include "memory_credential_store.h"
#include "presentation/account/login_callback.h"
#include "services/backend/backend_client.h"

// Which command-line argument is the mails' link, and what a link that cannot sign anyone in tells the user; a
// working recovery link is followed end to end in tst_account_screens.
class LoginCallbackTest : public QObject {
  Q_OBJECT

 private slots:
  void findsTheLinkAmongTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    const QString link = QStringLiteral("zelmora://login-callback?code=c-1");
    QTest::newRow("after the program's path") << QStringList{"/opt/Zelmora Pro", link} << link;
    QTest::newRow("scheme in capitals") << QStringList{"ZELMORA://login-callback?code=c-1"}
                                        << "zelmora://login-callback?code=c-1";
    QTest::newRow("with a closing slash")
        << QStringList{"zelmora://login-callback/?code=c-1"} << "zelmora://login-callback/?code=c-1";
    QTest::newRow("another address of the scheme") << QStringList{"zelmora://settings?code=c-1"} << QString();
    QTest::newRow("another path") << QStringList{"zelmora://login-callback/other?code=c-1"} << QString();
    QTest::newRow("a web address") << QStringList{"https://login-callback?code=c-1"} << QString();
    QTest::newRow("options only") << QStringList{"-platform", "offscreen"} << QString();
    QTest::newRow("nothing") << QStringList{} << QString();
  }

  void findsTheLinkAmongTheArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    const std::optional<QUrl> found = LoginCallback::findLink(arguments);
    // No link found is turned into an empty text, so one column can state both outcomes.
    QCOMPARE(found ? found->toString() : QString(), link);
  }

  void aLinkThatSignsNobodyInSaysSo_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("message");
    const QString expired = QStringLiteral("رابط البريد غير صالح أو انتهت صلاحيته، يرجى طلب رابط جديد");
    QTest::newRow("expired") << "zelmora://login-callback?error=access_denied&error_code=otp_expired"
                                "&error_description=Email+link+is+invalid+or+has+expired"
                             << expired;
    QTest::newRow("no code") << "zelmora://login-callback" << expired;
    // findLink accepts this very link; with a new, empty store there is nothing from an earlier
    // request to go with its code.
    QTest::newRow("asked for on another device")
        << "zelmora://login-callback?code=c-1"
        << "هذا الرابط مستخدم من قبل أو طُلب من جهاز آخر، يرجى طلب رابط جديد من هذا الجهاز";
  }

  void aLinkThatSignsNobodyInSaysSo() {
    QFETCH(QString, link);
    QFETCH(QString, message);
    // Nothing listens at this address: none of these links gets as far as asking.
    BackendClient client(
        SupabaseConfig::fromVariables({{"SUPABASE_URL", "http://127.0.0.1:9"}, {"SUPABASE_ANON_KEY", "anon"}}),
        std::make_shared<MemoryCredentialStore>());
    LoginCallback callback(client.auth(), nullptr);
    QCOMPARE(awaitTask(callback.open(QUrl(link))), message);
    QVERIFY(!client.auth()->session());
  }
};

QTEST_GUILESS_MAIN(LoginCallbackTest)
#include "tst_login_callback.moc"
