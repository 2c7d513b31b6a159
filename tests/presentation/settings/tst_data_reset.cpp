#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "backend_client_fixture.h"
#include "presentation/settings/privacy/data_reset_state.h"
#include "services/remote/store_reset_service.h"
#include "sync_device.h"

// The data reset as the dialog runs it, against the real local backend: the order of its checks (a group, the
// owner, the password) and that a refusal erases nothing; the backend's reset first, then this device's groups with
// their unsent operations; a backend failure that leaves this device untouched; and a second device of the store
// that finds the reset at its next cycle.
class DataResetTest : public QObject {
  Q_OBJECT

 private:
  // An owner's device: its account's row is known, so the account is the store's owner.
  std::unique_ptr<SyncDevice> ownerDevice(const QString& email) {
    auto device = std::make_unique<SyncDevice>(m_fixture.ownerClient(email));
    device->account.setProfile({{"id", device->client->auth()->currentUser()->id}, {"shop_name", "متجر النور"}});
    return device;
  }

  static std::unique_ptr<DataResetState> resetOf(SyncDevice& device, StoreResetService& service) {
    auto state = std::make_unique<DataResetState>(&device.auth, &service, &device.repository(),
                                                  device.store.service.get(), device.sync.get(), nullptr);
    state->setConfirmation(DataResetState::kPhrase);
    state->setPassword(QStringLiteral("secret-pass"));
    return state;
  }

  // A customer with an opening balance of 50 who owes 80 after a sale, a product, and the sale, on the backend; the
  // ids start with `prefix`, since the backend's ids are unique across stores.
  static void tradeOn(SyncDevice& device, const QString& prefix) {
    device.queue(
        "persons", "upsert", prefix + "c1",
        {{"id", prefix + "c1"}, {"name", "عميل"}, {"type", "customer"}, {"opening_balance", 50}, {"balance", 80}});
    device.queue("products", "upsert", prefix + "p1",
                 {{"id", prefix + "p1"}, {"name", "شاي"}, {"price", 5}, {"stock", 4}});
    device.queue("sales", "upsert", prefix + "s1",
                 {{"id", prefix + "s1"}, {"total", 30}, {"customer_id", prefix + "c1"}});
    QCOMPARE(device.push().size(), 3);
    device.runCycle(true);
  }

  QString backendValue(const QString& query) { return m_fixture.backend.sql(query).trimmed(); }

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void theTypedPhraseIsTrimmed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact") << "تصفير البيانات" << true;
    QTest::newRow("blanks around it") << "  تصفير البيانات " << true;
    QTest::newRow("a part") << "تصفير" << false;
    QTest::newRow("nothing") << "" << false;
  }
  void theTypedPhraseIsTrimmed() {
    QFETCH(QString, typed);
    DataResetState state(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    state.setConfirmation(typed);
    QTEST(state.phraseMatches(), "matches");
    QVERIFY(state.transactions() && state.products() && state.persons());  // all three at first
    QVERIFY(state.asksPassword());
  }

  // With the account's real password check: each refusal says why and erases nothing, here or on the backend.
  void refusalsEraseNothing_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("no group") << false << "secret-pass"
                              << "يرجى اختيار نوع واحد على الأقل للحذف";
    QTest::newRow("empty password") << true << ""
                                    << "يرجى إدخال كلمة المرور";
    QTest::newRow("wrong password") << true << "secret-pas"
                                    << "كلمة المرور غير صحيحة";
    QTest::newRow("password with a blank") << true << "secret-pass "
                                           << "كلمة المرور غير صحيحة";
  }
  void refusalsEraseNothing() {
    QFETCH(bool, chosen);
    QFETCH(QString, password);
    const QString email = QStringLiteral("refused-%1@shop.example").arg(QTest::currentDataTag()).replace(' ', '-');
    m_fixture.backend.signUp(email);
    AuthDevice device(m_fixture);
    QCOMPARE(device.startSignedIn(email, QStringLiteral("secret-pass")), std::nullopt);
    QVERIFY(device.auth->isOwner());
    awaitTask(device.localDb->updateCacheRecord("sales", "s1", {{"id", "s1"}, {"total", 30}}));
    StoreResetService service(device.client.get(), [&] { return device.auth->activeUserId(); });
    DataResetState state(device.auth.get(), &service, nullptr, device.localDb.get(), nullptr, nullptr);
    QSignalSpy messages(&state, &DataResetState::messageShown);
    QSignalSpy finished(&state, &DataResetState::finished);
    state.setConfirmation(DataResetState::kPhrase);
    state.setPassword(password);
    state.setTransactions(chosen);
    state.setProducts(chosen);
    state.setPersons(chosen);

    QVERIFY(!awaitTask(state.run()));
    QCOMPARE(messages.size(), 1);
    QTEST(messages.first().at(1).toString(), "message");
    QVERIFY(!state.isLoading());
    QVERIFY(finished.isEmpty());
    QVERIFY(awaitTask(device.localDb->getCachedRecordById("sales", "s1")));
    QCOMPARE(backendValue("select last_data_reset is null from public.profiles where id = '" +
                          device.auth->activeUserId() + "'"),
             QStringLiteral("t"));
  }

  // Only the transactions: the backend keeps products and persons, each person back at its opening balance; this
  // device drops the sales and their unsent changes while the products' unsent changes still go out; a second
  // device of the store finds the reset at its next cycle.
  void aTransactionsResetReachesEveryDevice() {
    const auto owner = ownerDevice(QStringLiteral("reset-owner@shop.example"));
    tradeOn(*owner, "");
    // The second device has the store's data from before the reset.
    SyncDevice second(m_fixture.signedIn(QStringLiteral("reset-owner@shop.example")));
    second.cache("sales", {{"id", "s1"}, {"total", 30}, {"customer_id", "c1"}});
    second.cache("products", {{"id", "p1"}, {"name", "شاي"}, {"price", 5}, {"stock", 4}});
    // Unsent on the owner's device: a sale, and a price change of the product.
    owner->queue("sales", "upsert", "s2", {{"id", "s2"}, {"total", 12}});
    owner->queue("products", "update", "p1", {{"id", "p1"}, {"price", 6}});

    StoreResetService service(owner->client.get(), [&] { return owner->storeId(); });
    const auto state = resetOf(*owner, service);
    QSignalSpy messages(state.get(), &DataResetState::messageShown);
    QSignalSpy finished(state.get(), &DataResetState::finished);
    QSignalSpy pulled(owner->sync.get(), &SyncService::tablesPulled);
    state->setProducts(false);
    state->setPersons(false);
    QVERIFY(awaitTask(state->run()));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("تم التصفير"));
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("تم مسح البيانات المحددة بنجاح"));

    const QString store = owner->storeId();
    QCOMPARE(backendValue("select balance from public.persons where id = 'c1'").toDouble(), 50.0);
    QCOMPARE(backendValue("select is_deleted from public.persons where id = 'c1'"), QStringLiteral("f"));
    QCOMPARE(backendValue("select is_deleted from public.products where id = 'p1'"), QStringLiteral("f"));
    QCOMPARE(backendValue("select is_deleted from public.sales where id = 's1'"), QStringLiteral("t"));

    // The full sync after the reset: the price change went out, the unsent sale did not, and the screens reload.
    QVERIFY(pulled.wait(20000));
    QCOMPARE(backendValue("select price from public.products where id = 'p1'").toDouble(), 6.0);
    QCOMPARE(backendValue("select count(*) from public.sales where id = 's2'"), QStringLiteral("0"));
    QVERIFY(owner->cached("sales", "s2").isEmpty());
    QCOMPARE(owner->cached("persons", "c1").value("balance").toDouble(), 50.0);
    QVERIFY(!owner->cached("products", "p1").isEmpty());

    second.runCycle();
    QVERIFY(second.cached("sales", "s1").value("is_deleted").toBool() || second.cached("sales", "s1").isEmpty());
    QCOMPARE(second.cached("products", "p1").value("price").toDouble(), 6.0);
    QCOMPARE(second.cached("persons", "c1").value("balance").toDouble(), 50.0);
    Q_UNUSED(store);
  }

  // The backend refuses (the account is a staff member whose profile this device took for an owner's): the
  // failure is shown, the dialog stays, and nothing on this device is erased.
  void aBackendFailureLeavesThisDeviceUntouched() {
    const auto owner = ownerDevice(QStringLiteral("refusing-owner@shop.example"));
    tradeOn(*owner, "f-");
    auto staffClient = m_fixture.staffClient(*owner->client, QStringLiteral("refusing-staff@shop.example"));
    SyncDevice staff(std::move(staffClient));
    staff.account.setProfile({{"id", staff.client->auth()->currentUser()->id}});
    staff.cache("sales", {{"id", "f-s1"}, {"total", 30}});
    staff.queue("sales", "upsert", "s9", {{"id", "s9"}, {"total", 9}});
    StoreResetService service(staff.client.get(), [&] { return owner->storeId(); });
    const auto state = resetOf(staff, service);
    QSignalSpy messages(state.get(), &DataResetState::messageShown);
    QSignalSpy finished(state.get(), &DataResetState::finished);

    QVERIFY(!awaitTask(state->run()));
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("فشل التصفير"));
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("حذف بيانات المتجر متاح لصاحب المتجر فقط"));
    QVERIFY(finished.isEmpty());
    QVERIFY(!state->isLoading());
    QVERIFY(!staff.cached("sales", "f-s1").isEmpty());
    QCOMPARE(staff.queueRows().size(), 1);
    QCOMPARE(backendValue("select is_deleted from public.sales where id = 'f-s1'"), QStringLiteral("f"));
  }

  // A staff account is refused before anything is asked of the backend.
  void onlyTheOwnerResets() {
    const auto owner = ownerDevice(QStringLiteral("staffed-owner@shop.example"));
    SyncDevice staff(m_fixture.staffClient(*owner->client, QStringLiteral("staffed-staff@shop.example")));
    staff.account.setProfile({{"id", staff.client->auth()->currentUser()->id},
                              {"role", "employee"},
                              {"owner_id", owner->storeId()},
                              {"permissions", QJsonObject{{"settings", true}}}});
    StoreResetService service(staff.client.get(), [&] { return staff.storeId(); });
    const auto state = resetOf(staff, service);
    QSignalSpy messages(state.get(), &DataResetState::messageShown);
    const qsizetype before = staff.requests.size();
    QVERIFY(!awaitTask(state->run()));
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("حذف بيانات المتجر متاح لصاحب المتجر فقط"));
    QCOMPARE(staff.requests.size(), before);
  }

 private:
  BackendClientFixture m_fixture;
};

QTEST_GUILESS_MAIN(DataResetTest)
#include "tst_data_reset.moc"
