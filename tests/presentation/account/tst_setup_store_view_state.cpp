/*
 * Checks the store setup form in three stages: what it fills in when it is built, which missing
 * entry it reports first, and what a submission leaves in the backend. The first two use a
 * TestAccount and no warehouse service, since they end before one is needed. The last uses a
 * signed-in AuthDevice and a WarehouseService on the class's shared backend, where each test signs
 * up its own owner so that the warehouse counts do not mix.
 */
#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "presentation/account/setup_store_view_state.h"
#include "services/documents/branding.h"
#include "services/remote/warehouse_service.h"
#include "test_account.h"

namespace {
const QString kPassword = QStringLiteral("secret-pass");

// The id and e-mail are fixed because the rows differ only in the metadata, which is the second
// source for the name and the phone.
BackendUser userWith(const QJsonObject& metadata) {
  BackendUser user;
  user.id = QStringLiteral("u-1");
  user.email = QStringLiteral("owner@shop.example");
  user.userMetadata = metadata;
  return user;
}
}  // namespace

// The store setup screen's rules: what it fills in from the account, the order of its checks, and the store's first
// warehouse made exactly once, after a read that answered, against the real local backend.
class SetupStoreViewStateTest : public QObject {
  Q_OBJECT

 private:
  // Counts in the backend's own table instead of the device's cache, so a warehouse that was
  // merely stored locally would not be counted. The store's id is the user_id of its rows.
  int warehouses(const QString& store) {
    return m_fixture.backend.sql("select count(*) from public.warehouses where user_id = '" + store + "'").toInt();
  }

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void fillsInWhatTheAccountKnows_data() {
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QJsonObject>("metadata");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("phone");
    const QString placeholder = SetupStoreViewState::kPlaceholderName;
    // The placeholder is treated as no name at all, so the field stays empty for the owner to fill
    // in.
    QTest::newRow("placeholder name, no name in the metadata")
        << QJsonObject{{"full_name", placeholder}} << QJsonObject{} << ""
        << ""
        << "";
    // Of the two names in the metadata full_name is taken before name, and the blanks around it
    // are dropped.
    QTest::newRow("placeholder name, the metadata's full name")
        << QJsonObject{{"full_name", placeholder}} << QJsonObject{{"full_name", " محمد أحمد "}, {"name", "م"}}
        << "محمد أحمد"
        << ""
        << "";
    QTest::newRow("no name, the metadata's name") << QJsonObject{} << QJsonObject{{"name", "سارة"}} << "سارة"
                                                  << ""
                                                  << "";
    QTest::newRow("the profile's own name wins")
        << QJsonObject{{"full_name", "أحمد علي"}} << QJsonObject{{"full_name", "غيره"}} << "أحمد علي"
        << ""
        << "";
    QTest::newRow("shop name trimmed") << QJsonObject{{"shop_name", "  متجر النور "}} << QJsonObject{} << ""
                                       << "متجر النور"
                                       << "";
    // The country code 20 gives way to a leading 0, so 201012345678 becomes 01012345678 and is
    // shown in groups as 0101 234 5678.
    QTest::newRow("international phone shown in its local form")
        << QJsonObject{{"phone", "201012345678"}} << QJsonObject{} << ""
        << ""
        << "0101 234 5678";
    // The value is too large for 32 bits, hence the LL; the form has to accept a JSON number as
    // well as a text.
    QTest::newRow("phone stored as a number") << QJsonObject{{"phone", 201012345678LL}} << QJsonObject{} << ""
                                              << ""
                                              << "0101 234 5678";
    // A null phone counts as missing, so the metadata is asked. The number does not begin with 20
    // and is shown unchanged.
    QTest::newRow("no phone in the profile: the metadata's")
        << QJsonObject{{"phone", QJsonValue::Null}} << QJsonObject{{"phone", "966501234567"}} << ""
        << ""
        << "966501234567";
    // An empty text, unlike null, is a value: it is kept and the metadata's number is not used.
    QTest::newRow("an empty profile phone is the profile's")
        << QJsonObject{{"phone", ""}} << QJsonObject{{"phone", "966501234567"}} << ""
        << ""
        << "";
  }

  void fillsInWhatTheAccountKnows() {
    QFETCH(QJsonObject, profile);
    QFETCH(QJsonObject, metadata);
    QFETCH(QString, fullName);
    QFETCH(QString, shopName);
    QFETCH(QString, phone);
    TestAccount account;
    // Has to come before the form is built, because the form reads the account in its constructor
    // and the fields are compared straight after.
    account.signIn(userWith(metadata), profile);
    SetupStoreViewState form(&account.auth, nullptr, nullptr, nullptr);
    QCOMPARE(form.property("fullName").toString(), fullName);
    QCOMPARE(form.property("shopName").toString(), shopName);
    QCOMPARE(form.property("phone").toString(), phone);
  }

  void tellsTheFirstEntryMissing_data() {
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("shopName");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "يرجى إدخال اسمك أو اسم المالك";
    QTest::newRow("name of blanks") << "   "
                                    << "متجر النور"
                                    << "01012345678"
                                    << "يرجى إدخال اسمك أو اسم المالك";
    // The phone is missing too, so the row also shows that the shop's name is asked for before it.
    QTest::newRow("shop missing") << "أحمد"
                                  << " "
                                  << ""
                                  << "يرجى إدخال اسم المتجر أو النشاط التجاري";
    // One character over the limit, built from the constant so that the row follows it; the
    // message states the limit as 30 and would have to change with it.
    QTest::newRow("shop name too long for the documents")
        << "أحمد" << QString(kMaxShopNameLength + 1, QChar(0x0646)) << "01012345678"
        << "اسم المتجر أطول من أن يُطبع كاملاً في الفواتير، اختصره إلى 30 حرفاً على الأكثر";
    QTest::newRow("phone missing") << "أحمد"
                                   << "متجر النور"
                                   << "  "
                                   << "يرجى إدخال رقم هاتف الواتساب للمتجر للتواصل";
    QTest::newRow("phone invalid") << "أحمد"
                                   << "متجر النور"
                                   << "0101234"
                                   << "يرجى إدخال رقم هاتف واتساب صحيح (مثال: 01012345678)";
  }

  void tellsTheFirstEntryMissing() {
    QFETCH(QString, fullName);
    QFETCH(QString, shopName);
    QFETCH(QString, phone);
    QFETCH(QString, message);
    TestAccount account;
    // No warehouse service is passed: these rows must be turned down before the form has any use
    // for one.
    SetupStoreViewState form(&account.auth, nullptr, nullptr, nullptr);
    form.setProperty("fullName", fullName);
    form.setProperty("shopName", shopName);
    form.setProperty("phone", phone);
    QSignalSpy shown(&form, &SetupStoreViewState::messageShown);
    QSignalSpy loading(&form, &SetupStoreViewState::isLoadingChanged);
    awaitTask(form.handleSubmit());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0][0].toString(), QStringLiteral("تنبيه"));
    QCOMPARE(shown[0][1].toString(), message);
    // A form stopped by its own checks never becomes busy, so not a single change is expected.
    QVERIFY(loading.isEmpty());
    QCOMPARE(form.property("fullName").toString(), fullName);
    QCOMPARE(form.property("phone").toString(), phone);
  }

  void makesTheFirstWarehouseOnceAndOnlyAfterAnAnsweredRead() {
    m_fixture.backend.signUp(QStringLiteral("new-owner@shop.example"), kPassword);
    AuthDevice device(m_fixture);
    QCOMPARE(device.startSignedIn(QStringLiteral("new-owner@shop.example"), kPassword), std::nullopt);
    const QString store = device.auth->activeUserId();
    // The owner is looked up through a function at the time of use, not copied once, so the
    // service follows whoever is signed in on the device.
    WarehouseService remote(
        device.client.get(), [&device] { return device.auth->activeUserId(); }, device.localDb.get());
    SetupStoreViewState form(device.auth.get(), &remote, nullptr, nullptr);
    form.setProperty("fullName", QStringLiteral("محمد أحمد"));
    form.setProperty("shopName", QStringLiteral("متجر السعادة للملابس"));
    form.setProperty("phone", QStringLiteral("0101 234 5678"));
    QSignalSpy shown(&form, &SetupStoreViewState::messageShown);

    // The backend does not answer: the read fails, nothing is made, the profile is not touched, the screen stays.
    m_fixture.backend.stopServer();
    awaitTask(form.handleSubmit());
    // Brought back before the checks, and needed for the second submission, which has to succeed
    // with the same form and entries.
    QVERIFY(m_fixture.backend.restartServer({}));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0][1].toString(),
             QStringLiteral("تعذر التحقق من مخزن المتجر الرئيسي. تحقق من الاتصال بالإنترنت وحاول مرة أخرى."));
    QVERIFY(!form.isLoading());
    // A read that failed must not be taken for an empty list; otherwise a store that already has a
    // warehouse would get another after a lost connection.
    QCOMPARE(warehouses(store), 0);
    QVERIFY(device.auth->profile().value("shop_name").toString().isEmpty());

    awaitTask(form.handleSubmit());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1][0].toString(), QStringLiteral("مرحباً بك! 🎉"));
    QCOMPARE(warehouses(store), 1);
    // The columns are joined with a bar so that one comparison covers the name, the address and
    // both flags.
    QCOMPARE(m_fixture.backend
                 .sql("select name || '|' || address || '|' || is_default || '|' || is_active from "
                      "public.warehouses where user_id = '" +
                      store + "'")
                 .trimmed(),
             QStringLiteral("المستودع الرئيسي|المقر الرئيسي|true|true"));
    // The number shown in its local form is stored as the same international digits.
    QCOMPARE(device.auth->profile().value("phone").toString(), QStringLiteral("201012345678"));
    QCOMPARE(device.auth->profile().value("shop_name").toString(), QStringLiteral("متجر السعادة للملابس"));
    QCOMPARE(device.auth->profile().value("full_name").toString(), QStringLiteral("محمد أحمد"));
    // The new warehouse must also be in the device's cache. value(0) gives an empty record for an
    // empty list, so a missing entry fails the comparison below instead of reading past the end.
    const QString cached = awaitTask(device.localDb->getCachedRecords("warehouses")).value(0).value("name").toString();
    QCOMPARE(cached, QStringLiteral("المستودع الرئيسي"));

    // The read now finds the warehouse made by the previous submission, so repeating the setup
    // adds nothing.
    awaitTask(form.handleSubmit());
    QCOMPARE(warehouses(store), 1);
  }

  void aStoreWithAWarehouseGetsNoOther() {
    m_fixture.backend.signUp(QStringLiteral("stocked@shop.example"), kPassword);
    AuthDevice device(m_fixture);
    QCOMPARE(device.startSignedIn(QStringLiteral("stocked@shop.example"), kPassword), std::nullopt);
    const QString store = device.auth->activeUserId();
    WarehouseService remote(
        device.client.get(), [&device] { return device.auth->activeUserId(); }, device.localDb.get());
    WarehouseModel branch;
    branch.name = QStringLiteral("مخزن الفرع");
    // The branch is the store's sole warehouse, which shows that having any warehouse is enough,
    // even when none is the default.
    QCOMPARE(awaitTask(remote.upsertWarehouse(branch)), std::nullopt);  // not the default one

    SetupStoreViewState form(device.auth.get(), &remote, nullptr, nullptr);
    form.setProperty("fullName", QStringLiteral("أحمد"));
    form.setProperty("shopName", QStringLiteral("متجر النور"));
    form.setProperty("phone", QStringLiteral("01112345678"));
    awaitTask(form.handleSubmit());
    // The count alone would also hold if the submission had stopped early; the shop's name in the
    // profile shows that it ran to its end.
    QCOMPARE(warehouses(store), 1);
    QCOMPARE(device.auth->profile().value("shop_name").toString(), QStringLiteral("متجر النور"));
  }

 private:
  BackendClientFixture m_fixture;
};

QTEST_GUILESS_MAIN(SetupStoreViewStateTest)
#include "tst_setup_store_view_state.moc"
