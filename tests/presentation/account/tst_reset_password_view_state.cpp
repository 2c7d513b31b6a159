/*
 * Checks the entries of the reset form against an account with no backend, then runs one complete
 * password change against a real local one. In the table an accepted pair shows itself by the
 * service's refusal, and a rejected pair by the form's own message. The second test leaves unsent
 * operations on a signed-in device, lets the form change the password and restart through
 * ZelmoraApp, and then signs in again to see that the operations are still there.
 */
#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "presentation/account/reset_password_view_state.h"
#include "presentation/frame/zelmora_app.h"
#include "services/localdb/sync_operations.h"
#include "startup/app_restart.h"
#include "test_account.h"

// The reset screen's three checks, in their order, on the entries exactly as typed, and the restart after a new
// password, which keeps the unsent operations for the same store; the whole recovery against the backend runs
// through the screen in tst_account_screens.
class ResetPasswordViewStateTest : public QObject {
  Q_OBJECT

 private slots:
  void checksTheEntriesAsTyped_data() {
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("يرجى ملء جميع الحقول");
    const QString differ = QStringLiteral("كلمتا السر غير متطابقتين");
    QTest::newRow("both empty") << ""
                                << "" << empty;
    QTest::newRow("new password empty") << ""
                                        << "renewed-pass" << empty;
    // The entries also differ, so this row puts the check for empty fields before the comparison.
    QTest::newRow("confirmation empty, even when the other differs") << "renewed-pass"
                                                                     << "" << empty;
    QTest::newRow("different") << "renewed-pass"
                               << "renewed-pas" << differ;
    QTest::newRow("a trailing blank makes them differ") << "renewed-pass "
                                                        << "renewed-pass" << differ;
    // An empty expected message marks a pair that the form accepts; blanks are neither trimmed nor
    // taken for an empty entry.
    QTest::newRow("blanks are a password") << "      "
                                           << "      " << QString();
    QTest::newRow("equal") << "renewed-pass"
                           << "renewed-pass" << QString();
  }

  void checksTheEntriesAsTyped() {
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    UnconfiguredAccount account;  // no backend: an accepted pair reaches it and gets its refusal
    ResetPasswordViewState form(&account.auth, nullptr, nullptr);
    form.setProperty("newPassword", newPassword);
    form.setProperty("confirmPassword", confirmation);
    QSignalSpy shown(&form, &ResetPasswordViewState::messageShown);
    QSignalSpy loading(&form, &ResetPasswordViewState::isLoadingChanged);
    awaitTask(form.handleSubmit());

    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0][0].toString(), QStringLiteral("خطأ"));
    // The refusal comes from a second unconfigured account given the same password, so the text is
    // not repeated here.
    const QString expected =
        message.isEmpty() ? *awaitTask(UnconfiguredAccount().auth.forceSetPassword(newPassword)) : message;
    QCOMPARE(shown[0][1].toString(), expected);
    // The busy flag rises and falls for an accepted pair and does not move for a rejected one.
    QCOMPARE(loading.size(), message.isEmpty() ? 2 : 0);
    QCOMPARE(form.property("newPassword").toString(), newPassword);
    QCOMPARE(form.property("confirmPassword").toString(), confirmation);
  }

  void theRestartKeepsTheUnsentOperationsForTheStore() {
    BackendClientFixture fixture;
    QVERIFY2(fixture.start(), qPrintable(fixture.backend.error()));
    fixture.backend.signUp("forgetful@shop.example", "old-pass");
    AuthDevice till(fixture);
    QCOMPARE(till.startSignedIn("forgetful@shop.example", "old-pass"), std::nullopt);
    const QString store = till.auth->activeUserId();
    awaitTask(till.localDb->enqueueOperation("sales", SyncOperation::kUpsert, "s1", {{"id", "s1"}}));
    awaitTask(till.localDb->enqueueOperation("sales", SyncOperation::kUpsert, "s2", {{"id", "s2"}}));
    // One operation is marked as failed so that the counts of 2 below cover both a failed one and
    // one not yet tried.
    awaitTask(till.localDb->markOperationFailed(awaitTask(till.localDb->getPendingOperations()).first().id));
    AuthService* auth = till.auth.get();
    // Both ways out are supplied, one that logs out plainly and one that keeps the local data; the
    // counts afterwards show that the operations survived the one taken.
    ZelmoraApp app(sessionExits(
        nullptr, [auth] { return auth->logout(); }, [auth] { return auth->logoutKeepingLocalData(); }));

    ResetPasswordViewState form(auth, &app, nullptr);
    form.setProperty("newPassword", "renewed-pass");
    form.setProperty("confirmPassword", "renewed-pass");
    awaitTask(form.handleSubmit());

    QVERIFY(!auth->isLoggedIn());
    QCOMPARE(awaitTask(till.localDb->getPendingCount()), 2);
    // The store's id has to stay on record while nobody is signed in, as it ties the waiting
    // operations to their owner.
    QCOMPARE(till.preferences->value("local_data_store_id").toString(), store);
    // Signing in with the new password proves that the backend took it, and the count after it
    // that the same owner's return discards nothing.
    QCOMPARE(awaitTask(auth->login("forgetful@shop.example", "renewed-pass")), std::nullopt);
    QCOMPARE(awaitTask(till.localDb->getPendingCount()), 2);
  }
};

QTEST_GUILESS_MAIN(ResetPasswordViewStateTest)
#include "tst_reset_password_view_state.moc"
