/*
 * Checks the store profile and device list states at three depths: alone on a signed-in
 * TestAccount, then against a running local backend, and last through the QML screens in a real
 * window. The tests share one backend and one temporary folder, both ready before the first test,
 * so each backend test signs up its own email address to keep its rows apart. States run their
 * coroutines through awaitTask, their messages are caught by signal spies, and results are read
 * back from the database or over HTTP instead of from the state alone. The screen test also fills
 * the ServiceLocator, which has to happen before the QML that uses those services is loaded.
 */
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtQuickTest>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/service_locator.h"
#include "document_fixture.h"
#include "fake_device_information.h"
#include "file_chooser_double.h"
#include "file_dialog_driver.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/settings/devices/device_management_state.h"
#include "presentation/settings/store/company_settings_state.h"
#include "presentation/settings/store/store_logo.h"
#include "screen_fixture.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_list_cache.h"
#include "services/devices/device_service.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/device_registry_service.h"
#include "test_account.h"

namespace {
// Builds a registry row without touching any service. An empty name leaves deviceName at its
// default. The fixed login time lets devicesLoadCacheFirst look for 2026/05/01: 09:30 UTC is still
// 1 May in every whole-hour zone from UTC-9 to UTC+14.
UserDeviceModel deviceRow(const QString& store, const QString& id, const QString& name) {
  UserDeviceModel device;
  device.userId = store;
  device.deviceId = id;
  if (!name.isEmpty()) device.deviceName = name;
  device.lastLogin = DateTime::parse(u"2026-05-01T09:30:00Z");
  return device;
}

// Keeps the order of the list, so a position found here is also used as the row number in the
// device model.
QStringList deviceIds(const QList<UserDeviceModel>& devices) {
  QStringList ids;
  for (const UserDeviceModel& device : devices) ids << device.deviceId;
  return ids;
}

// A noisy photograph-like picture that no PNG squeezes small.
QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // The fixed seed gives the same pixels on every run, so the sizes that come out of the encoder
  // can be repeated.
  QRandomGenerator random(7);
  for (int y = 0; y < height; ++y) {
    // The cast to QRgb holds because RGB32 stores each pixel in 32 bits and QImage aligns its rows
    // to 32 bits; another format would need another pixel type.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // RGB32 expects the top byte to be 0xFF, so it is forced on: a random 0x12345678 becomes
    // 0xFF345678.
    for (int x = 0; x < width; ++x) line[x] = random.generate() | 0xFF000000u;
  }
  return image;
}

// A shop's logo: a rounded indigo badge with a white basket-like mark.
QImage shopLogo() {
  QImage image(600, 400, QImage::Format_ARGB32);
  // A new QImage holds uninitialised memory, so without this fill the corners outside the rounded
  // badge would show garbage instead of being transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor("#4F46E5"));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0, 0, 600, 400), 80, 80);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(300, 230), 120, 90);
  painter.setBrush(QColor("#F59E0B"));
  // Painted last so that it lies over the white ellipse: the circle spans y 60 to 180 and the
  // ellipse y 140 to 320, so they overlap by 40 pixels.
  painter.drawEllipse(QPointF(300, 120), 60, 60);
  return image;
}

// Fetches an address with a plain request that carries no session, so it succeeds only for
// something served publicly. It blocks on a local event loop for up to 10 seconds. A timeout and
// any status other than 200 both give empty bytes; on a timeout cacheControl is not written.
// cacheControl must not be null.
QByteArray httpGet(const QUrl& url, QByteArray* cacheControl) {
  QNetworkAccessManager network;
  // Declared after the manager, so the reply is destroyed before the manager that created it.
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
  QSignalSpy finished(reply.get(), &QNetworkReply::finished);
  if (!finished.wait(10000)) return {};
  *cacheControl = reply->rawHeader("Cache-Control");
  return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? reply->readAll() : QByteArray();
}
}  // namespace

// The store profile and the registered devices: their rules, then on the real local backend the profile's save with
// the logo in the "logos" bucket, a refused upload, the password change, the device list cache-first and its
// unlinking; the screens over the frame, as the owner and as staff, in both looks, with no QML warning.
class ProfileScreensTest : public QObject, public ScreenDriver {
  Q_OBJECT

  BackendClientFixture m_fixture;
  // Holds the source pictures and, under "documents", the logo copies made by the states; the
  // folder is removed with the test object.
  QTemporaryDir m_folder;
  // Path of the JPEG written once in initTestCase and handed out by the file chooser doubles.
  QString m_picture;

  // Signs an account up and then in on a fresh device. A refused sign-in is only logged here,
  // since QVERIFY returns without a value and cannot be used in a function that returns one; the
  // caller then gets a device without a session.
  std::unique_ptr<AuthDevice> ownerDevice(const QString& email) {
    m_fixture.backend.signUp(email);
    auto device = std::make_unique<AuthDevice>(m_fixture);
    const std::optional<QString> refused = device->startSignedIn(email, QStringLiteral("secret-pass"));
    if (refused) qWarning() << *refused;
    return device;
  }
  // Reads one profile column straight from the database as text, so a test compares what was
  // stored and not what the state believes. A boolean comes back as "t" or "f". Both arguments are
  // joined into the SQL as they are, so pass only values the test controls.
  QString column(const QString& userId, const QString& name) {
    return m_fixture.backend.sql("select " + name + " from public.profiles where id = '" + userId + "'").trimmed();
  }
  // Bundles borrowed pointers: the device, the chooser and the storage must outlive the state
  // built from them, which is why the tests declare them first. Passing a storage client swaps
  // only the upload session, while the profile is still written as the device's own account.
  CompanySettingsState::Services profileServices(AuthDevice& device, FileChooser* files,
                                                 StorageClient* storage = nullptr) {
    return {device.auth.get(), storage ? storage : device.client->storage(), files, m_folder.filePath("documents")};
  }
  // Collects the message texts, the second argument of messageShown, in the order they were
  // emitted, and leaves the spy's records in place.
  static QStringList shown(QSignalSpy& messages) {
    QStringList texts;
    for (const QList<QVariant>& message : messages) texts << message.at(1).toString();
    return texts;
  }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);  // the screen keeps picked logos in the documents folder
    // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a backend.
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_picture = m_folder.filePath("photo.jpg");
    // Saved as JPEG on purpose: the PNG signature checked later on the served logo then shows that
    // the picture was encoded again and not just copied.
    QVERIFY(noise(1600, 900).save(m_picture, "JPG", 95));
  }

  // The names mix upper and lower case and put the telling word in different places. The empty
  // name and "Galaxy S24" both end at "phone", the icon for a name that matches none of the other
  // kinds.
  void deviceCards_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("desktop") << "DESKTOP-4F2K"
                             << "desktop";
    QTest::newRow("windows") << "my Windows till"
                             << "desktop";
    QTest::newRow("laptop") << "LAPTOP-77"
                            << "laptop";
    QTest::newRow("mac") << "MacBook"
                         << "laptop";
    QTest::newRow("ipad") << "iPad"
                          << "tablet";
    QTest::newRow("unnamed") << ""
                             << "phone";
    QTest::newRow("phone") << "Galaxy S24"
                           << "phone";
  }
  void deviceCards() {
    QFETCH(QString, name);
    QTEST(DeviceManagementState::iconFor(name), "icon");
    QCOMPARE(DeviceManagementState::shortId(QStringLiteral("abc123")), QStringLiteral("المعرّف: abc123"));
    // Only the last eight characters of a long id are shown: 0123456789abcdef gives 89abcdef,
    // while the six characters of abc123 above stay whole.
    QCOMPARE(DeviceManagementState::shortId(QStringLiteral("0123456789abcdef")), QStringLiteral("المعرّف: 89abcdef"));
  }

  // A big photograph fits the square and the cap, as PNG; a small picture keeps its size.
  void theLogoIsScaledAndCapped() {
    // Random pixels hardly compress, so this picture puts the byte cap under pressure; a flat
    // colour would pass it at nearly any size.
    const QByteArray big = StoreLogo::encode(noise(3000, 1000));
    QVERIFY(big.startsWith("\x89PNG"));
    QVERIFY(big.size() <= StoreLogo::kMaxBytes);
    const QImage back = QImage::fromData(big);
    QVERIFY(back.width() <= StoreLogo::kMaxSide && back.height() <= StoreLogo::kMaxSide);
    // The source is 3:1, and rounding the height to whole pixels shifts the product by up to 3. A
    // width of 500 has a true height of 166.67: stored as 167 it gives 501, cut to 166 it gives
    // 498, and both pass.
    QVERIFY(qAbs(back.width() - back.height() * 3) <= 3);
    QCOMPARE(QImage::fromData(StoreLogo::encode(noise(40, 30))).size(), QSize(40, 30));
    // A null picture gives empty bytes, which a caller can test for, and not a PNG without
    // content.
    QVERIFY(StoreLogo::encode(QImage()).isEmpty());
  }

  // The nine columns in order, from what the profile held; a switched-off number saves as empty, an Egyptian
  // number shows without its dial code and comes back unchanged.
  void theSavedColumns() {
    TestAccount account;
    // The blanks around the names are there to be trimmed. cr_enabled is left out although a
    // cr_number is present, so that number counts as switched off.
    account.signIn(BackendUser{"me", "me@shop.example"}, {{"id", "me"},
                                                          {"full_name", " سارة "},
                                                          {"phone", "201001234567"},
                                                          {"shop_name", "متجر النور "},
                                                          {"address", "شارع النيل"},
                                                          {"tax_number", "123-456"},
                                                          {"tax_enabled", true},
                                                          {"cr_number", "CR-9"},
                                                          {"logo_url", "https://cdn.example/logo.png"}});
    // Storage and file chooser are null because this test only reads columns and never saves or
    // picks a logo.
    CompanySettingsState state({&account.auth, nullptr, nullptr, m_folder.path()}, nullptr);
    // The stored 201001234567 loses its leading 20 for display, leaving 1001234567.
    QCOMPARE(state.phoneText(), QStringLiteral("1001234567"));
    QVERIFY(state.canEdit());
    // The property is set by its name, as QML would do it. A misspelt name would not fail here:
    // QObject would add a dynamic property and the state would stay unchanged.
    state.setProperty("taxEnabled", false);
    const QList<QPair<QString, QJsonValue>> columns = state.columns(QStringLiteral("L"));
    QStringList names;
    for (const auto& [name, value] : columns) names << name;
    QCOMPARE(names, CompanySettingsState::kColumns);
    // The literal list pins the order of kColumns itself; the comparison above would still pass if
    // the constant and the method were reordered together.
    QCOMPARE(names, (QStringList{"full_name", "phone", "shop_name", "address", "tax_number", "cr_number", "tax_enabled",
                                 "cr_enabled", "logo_url"}));
    // Both numbers are empty although the profile holds them: the tax switch was just turned off,
    // and the other one was never on. The phone has its 20 back, and "L" is the logo address given
    // to columns().
    const QList<QJsonValue> values{"سارة", "201001234567", "متجر النور", "شارع النيل", "", "", false, false, "L"};
    for (int i = 0; i < values.size(); ++i) QCOMPARE(columns.at(i).second, values.at(i));
    state.setProperty("taxEnabled", true);
    // Index 4 is tax_number. The number returns with the switch, so turning it off empties only
    // the saved value and not the text kept in the state.
    QCOMPARE(state.columns({}).at(4).second, QJsonValue("123-456"));
    // A number typed with its local leading zero loses that zero before the dial code goes in
    // front: 01112223334 becomes 201112223334.
    state.setPhoneText(QStringLiteral("01112223334"));
    QCOMPARE(state.phoneNumber(), QStringLiteral("201112223334"));
  }

  // Shop name and phone are required and the phone must be one; staff change nothing.
  void refusedSaves_data() {
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    // A shop name of two blanks has to count as missing. The rows leave the other field valid, so
    // the expected message can come only from the field under test.
    QTest::newRow("no shop name") << "  "
                                  << "1001234567"
                                  << "اسم الشركة مطلوب";
    QTest::newRow("no phone") << "متجر"
                              << ""
                              << "رقم هاتف التواصل مطلوب";
    QTest::newRow("no phone number") << "متجر"
                                     << "12"
                                     << "رقم هاتف التواصل غير صالح";
  }
  void refusedSaves() {
    QFETCH(QString, shop);
    QFETCH(QString, phone);
    TestAccount account;
    account.signIn(BackendUser{"me", "me@shop.example"}, {{"id", "me"}});
    // With no storage and no chooser, the save has to be refused by its own checks before it would
    // need either.
    CompanySettingsState state({&account.auth, nullptr, nullptr, m_folder.path()}, nullptr);
    QSignalSpy messages(&state, &CompanySettingsState::messageShown);
    state.setProperty("shopName", shop);
    state.setPhoneText(phone);
    awaitTask(state.runSave());
    // value(0) gives an empty text when nothing was shown, so the row fails with a readable
    // comparison instead of an out-of-range access.
    QTEST(shown(messages).value(0), "message");
    QCOMPARE(messages.size(), 1);
    // An early refusal must also clear the saving flag.
    QVERIFY(!state.isSaving());
  }

  void staffReadOnly() {
    TestAccount account;
    FileChooserDouble files;
    files.file = m_picture;
    // An owner_id that differs from the account's own id is what makes this account staff.
    account.signIn(BackendUser{"staff", "staff@shop.example"},
                   {{"id", "staff"}, {"owner_id", "owner"}, {"shop_name", "متجر النور"}, {"phone", "201001234567"}});
    CompanySettingsState state({&account.auth, nullptr, &files, m_folder.path()}, nullptr);
    QSignalSpy messages(&state, &CompanySettingsState::messageShown);
    QVERIFY(!state.canEdit());
    awaitTask(state.runPickLogo());
    // The double had a picture ready, so the empty title list shows that the chooser was never
    // opened, not that it was cancelled.
    QVERIFY(files.titles.isEmpty());
    awaitTask(state.runSave());
    // The whole list is compared: the one message belongs to the save, so the refused logo pick
    // stayed silent.
    QCOMPARE(shown(messages), QStringList{"تعديل بيانات المتجر متاح لمالك المتجر فقط"});
  }

  // On the backend: a picked photograph becomes a PNG copy, shown at once; the save uploads it to the "logos" bucket
  // (a year's cache), stores its public address with the columns, the invoices head their pages with it, and a second
  // save uploads nothing more.
  void theLogoReachesTheBucket() {
    const auto owner = ownerDevice(QStringLiteral("logo-owner@shop.example"));
    const QString id = *owner->auth->currentUserId();
    FileChooserDouble files;
    files.file = m_picture;
    // The same state is used for both picks and both saves, because what is tested is how its logo
    // path moves from a local copy to a web address.
    CompanySettingsState state(profileServices(*owner, &files), nullptr);
    QSignalSpy messages(&state, &CompanySettingsState::messageShown);
    state.setProperty("shopName", QStringLiteral("متجر النور"));
    state.setPhoneText(QStringLiteral("1001234567"));
    awaitTask(state.runPickLogo());
    QVERIFY(state.logoPath().startsWith(m_folder.filePath("documents/company_logo_")));
    QVERIFY(state.logoPath().endsWith(".png"));
    QCOMPARE(state.logoSource(), QUrl::fromLocalFile(state.logoPath()));
    const QString firstCopy = state.logoPath();
    awaitTask(state.runPickLogo());
    QVERIFY(!QFile::exists(firstCopy));  // the previous unsaved copy is replaced

    awaitTask(state.runSave());
    QCOMPARE(shown(messages), QStringList{"تم حفظ بيانات المؤسسة بنجاح"});
    // After the upload the path is no longer a local file. That change is what lets the second
    // save below see that there is nothing new to upload.
    QVERIFY(StoreLogo::isWebAddress(state.logoPath()));
    QCOMPARE(column(id, "logo_url"), state.logoPath());
    QCOMPARE(column(id, "shop_name"), QStringLiteral("متجر النور"));
    QCOMPARE(column(id, "phone"), QStringLiteral("201001234567"));
    // The profile held by the auth service must follow the database at once, since other parts
    // read the logo from there, such as the documents below.
    QCOMPARE(owner->auth->profile().value("logo_url").toString(), state.logoPath());
    // The object name carries the account's id, which the count at the end of this test uses to
    // find only this account's files.
    QVERIFY(QUrl(state.logoPath()).path().contains(QStringLiteral("/logos/logo_") + id + QLatin1Char('_')));
    QByteArray cacheControl;
    const QByteArray served = httpGet(QUrl(state.logoPath()), &cacheControl);
    QVERIFY(served.startsWith("\x89PNG"));
    // A year in seconds: 365 × 24 × 3600 = 31536000.
    QVERIFY2(cacheControl.contains("31536000"), cacheControl.constData());
    FixedDocumentSettings documentSettings;
    PdfService documents(owner->auth.get(), &documentSettings, nullptr);
    const Branding branding = awaitTask(documents.getBrandingData());
    QCOMPARE(branding.shopName, QStringLiteral("متجر النور"));
    QCOMPARE(branding.logo.size(), QImage::fromData(served).size());
    // Needed besides the size check: if both pictures had failed to load, their sizes would be
    // equal too.
    QVERIFY(!branding.logo.isNull());

    awaitTask(state.runSave());
    QCOMPARE(m_fixture.backend
                 .sql("select count(*) from storage.objects where bucket_id = 'logos' and name like 'logo_" + id + "%'")
                 .trimmed(),
             QStringLiteral("1"));
  }

  // A save from a screen read before another device changed the profile writes only what this screen changed: the
  // address and the tax number written meanwhile stay, the shop name typed here is stored.
  void aStaleScreenWritesOnlyItsChanges() {
    const auto owner = ownerDevice(QStringLiteral("stale-owner@shop.example"));
    const QString id = *owner->auth->currentUserId();
    // Has to come before the state is built, because the state takes its starting values from the
    // profile held by the auth service.
    QCOMPARE(awaitTask(owner->auth->updateProfile(
                 {{"shop_name", "متجر النور"}, {"phone", "201001239876"}, {"address", "شارع النيل"}})),
             std::nullopt);
    CompanySettingsState state(profileServices(*owner, nullptr), nullptr);
    QSignalSpy messages(&state, &CompanySettingsState::messageShown);
    // Written straight to the database, so this device's copy of the profile keeps the old address
    // and has no tax number, as after a change on another device.
    m_fixture.backend.sql(QStringLiteral("update public.profiles set address = 'شارع الهرم', tax_number = '777', "
                                         "tax_enabled = true where id = '%1'")
                              .arg(id));
    state.setProperty("shopName", QStringLiteral("متجر الأمل"));
    awaitTask(state.runSave());
    QCOMPARE(shown(messages), QStringList{"تم حفظ بيانات المؤسسة بنجاح"});
    QCOMPARE(column(id, "shop_name"), QStringLiteral("متجر الأمل"));
    // Had the save written all nine columns, the address would be back to the one the screen
    // started with, and the tax number would be empty because the switch is off in this stale
    // state.
    QCOMPARE(column(id, "address"), QStringLiteral("شارع الهرم"));
    QCOMPARE(column(id, "tax_number"), QStringLiteral("777"));
    QCOMPARE(column(id, "tax_enabled"), QStringLiteral("t"));
  }

  // An upload the bucket refuses (another account's storage session): the rest is saved, the logo address kept, the
  // local logo still shown, and the message says so.
  void aRefusedUploadKeepsTheLogo() {
    const auto owner = ownerDevice(QStringLiteral("refused-owner@shop.example"));
    const QString id = *owner->auth->currentUserId();
    awaitTask(owner->auth->updateProfile({{"logo_url", "https://cdn.example/old.png"}}));
    // A valid session of a different account: the upload is refused for lack of rights and not for
    // a missing sign-in.
    const auto stranger = m_fixture.ownerClient(QStringLiteral("stranger@shop.example"));
    FileChooserDouble files;
    files.file = m_picture;
    // Only the storage client belongs to the stranger; the profile update still runs as the owner
    // and can succeed.
    CompanySettingsState state(profileServices(*owner, &files, stranger->storage()), nullptr);
    QSignalSpy messages(&state, &CompanySettingsState::messageShown);
    state.setProperty("shopName", QStringLiteral("متجر الأمل"));
    state.setPhoneText(QStringLiteral("1001234568"));
    awaitTask(state.runPickLogo());
    awaitTask(state.runSave());
    QCOMPARE(shown(messages), QStringList{"تم حفظ بيانات المؤسسة، لكن تعذر رفع الشعار الجديد فبقي الشعار السابق"});
    QCOMPARE(column(id, "shop_name"), QStringLiteral("متجر الأمل"));
    QCOMPARE(column(id, "logo_url"), QStringLiteral("https://cdn.example/old.png"));
    QVERIFY(!StoreLogo::isWebAddress(state.logoPath()));
  }

  // The current password first; the new one trimmed before its length test; only then the change, after which the
  // new password signs in.
  void thePasswordChange() {
    const auto owner = ownerDevice(QStringLiteral("password-owner@shop.example"));
    CompanySettingsState state(profileServices(*owner, nullptr), nullptr);
    QVERIFY(state.asksCurrentPassword());
    QSignalSpy messages(&state, &CompanySettingsState::messageShown);
    // Sets all three fields on each call, so no attempt depends on what the previous one left
    // behind, and takes the newest message off the spy. An attempt that shows nothing returns an
    // empty text.
    const auto attempt = [&](const QString& current, const QString& password, const QString& confirm) {
      state.setProperty("currentPassword", current);
      state.setProperty("newPassword", password);
      state.setProperty("confirmPassword", confirm);
      awaitTask(state.runUpdatePassword());
      return messages.isEmpty() ? QString() : messages.takeLast().at(1).toString();
    };
    // " 12345 " has seven characters but only five once trimmed, so it passes the minimum of six
    // unless the trimming comes first.
    QCOMPARE(attempt("secret-pass", " 12345 ", " 12345 "), QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"));
    QCOMPARE(attempt("secret-pass", "new-pass-1", "new-pass-2"), QStringLiteral("كلمة المرور غير متطابقة"));
    QCOMPARE(attempt("", "new-pass-1", "new-pass-1"), QStringLiteral("يرجى إدخال كلمة المرور الحالية"));
    QCOMPARE(attempt("wrong-pass", "new-pass-1", "new-pass-1"), QStringLiteral("كلمة المرور الحالية غير صحيحة"));
    // Only the new password has blanks around it, so this succeeds only if the blanks are gone
    // before the two are compared.
    QCOMPARE(attempt("secret-pass", "  new-pass-1 ", "new-pass-1"),
             QStringLiteral("تم تحديث كلمة المرور على السيرفر بنجاح"));
    QVERIFY(state.property("newPassword").toString().isEmpty());
    QVERIFY(!state.isUpdatingPassword());
    // Signs in directly at the backend with the trimmed password, which shows that the stored one
    // has no blanks either.
    QVERIFY(!m_fixture.backend.signIn(QStringLiteral("password-owner@shop.example"), QStringLiteral("new-pass-1"))
                 .accessToken.isEmpty());
  }

  // The account's cached list shows at once without the spinner, the fetch replaces it and rewrites the cache;
  // another account's cache is never read; the end of the session removes every account's list.
  void devicesLoadCacheFirst() {
    const auto owner = ownerDevice(QStringLiteral("devices-owner@shop.example"));
    const QString id = *owner->auth->currentUserId();
    // The registry asks for the store's id through this callback when it needs it, and the
    // callback refers to owner, so owner has to outlive the registry.
    DeviceRegistryService registry(owner->client.get(), [&] { return owner->auth->activeUserId(); });
    FakeDeviceInformation information;
    DeviceService device(information, *owner->preferences, *owner->auth, registry);
    device.init();
    awaitTask(registry.registerDevice(deviceRow(id, "till-2-0123456789", "LAPTOP-77")));
    DeviceListCache cache(*owner->preferences);
    // This row exists only in the cache and the LAPTOP-77 row only on the backend, so the ids on
    // screen tell which source the list came from.
    cache.write(id, {deviceRow(id, "cached-1", "iPad")});
    cache.write(QStringLiteral("someone-else"), {deviceRow("x", "foreign", "PC")});

    DeviceManagementState state(
        {owner->auth.get(), &device, &registry, owner->preferences.get(), owner->localDb.get(), nullptr}, nullptr);
    // Checked before the event loop runs again, so the fetch cannot have been answered yet and the
    // list can come only from the cache.
    QCOMPARE(deviceIds(state.deviceList()), QStringList{"cached-1"});
    QVERIFY(!state.isLoading());
    QTRY_VERIFY(deviceIds(state.deviceList()).contains(QStringLiteral("till-2-0123456789")));
    QVERIFY(!deviceIds(state.deviceList()).contains(QStringLiteral("cached-1")));
    QCOMPARE(deviceIds(cache.read(id)), deviceIds(state.deviceList()));
    // The position in deviceList() serves as the model row, so both must have the same order.
    const QModelIndex row = state.devices()->index(int(deviceIds(state.deviceList()).indexOf("till-2-0123456789")));
    // Looks a role up by its QML name. An unknown name gives 0, which is Qt::DisplayRole, so a
    // renamed role shows up as wrong data and not as an error here.
    const auto role = [&](const char* name) { return state.devices()->roleNames().key(name); };
    QCOMPARE(row.data(role("icon")).toString(), QStringLiteral("laptop"));
    // The last eight characters of till-2-0123456789 are 23456789.
    QCOMPARE(row.data(role("shortId")).toString(), QStringLiteral("المعرّف: 23456789"));
    const QString activity = row.data(role("lastActivity")).toString();
    QVERIFY(activity.startsWith(QStringLiteral("آخر نشاط: ")) && activity.contains(QStringLiteral("2026/05/01")));
    QVERIFY(!row.data(role("isCurrent")).toBool());

    awaitTask(owner->auth->logout());
    QVERIFY(cache.read(id).isEmpty());
    // The list of an account that was not signed in here goes too, so the next user of this device
    // finds none of them.
    QVERIFY(cache.read(QStringLiteral("someone-else")).isEmpty());
  }

  // A first visit without a connection: the empty list and the amber message.
  void devicesOfflineFirstVisit() {
    TestAccount account;
    account.signIn(BackendUser{"me", "me@shop.example"}, {{"id", "me"}});
    DeviceRegistryService registry(&account.backend, [] { return QStringLiteral("me"); });
    DeviceManagementState state({&account.auth, nullptr, &registry, nullptr, nullptr, nullptr}, nullptr);
    // The first load, started by the constructor, must end before the spy is attached; otherwise
    // its message could be counted with that of the explicit load.
    QTRY_VERIFY(!state.isLoading());
    QSignalSpy messages(&state, &DeviceManagementState::messageShown);
    awaitTask(state.load());  // the refresh button, as offline as the first load
    QVERIFY(!state.isLoading());
    QVERIFY(state.deviceList().isEmpty());
    QCOMPARE(shown(messages), QStringList{"تعذر تحميل الأجهزة من الخادم، يرجى التحقق من اتصال الإنترنت"});
  }

  // Staff may not unlink the store's other devices: refused before any dialog.
  void staffCannotUnlinkOtherDevices() {
    TestAccount account;
    account.signIn(BackendUser{"staff", "staff@shop.example"}, {{"id", "staff"}, {"owner_id", "owner"}});
    DeviceRegistryService registry(&account.backend, [] { return QStringLiteral("owner"); });
    // A real navigator is passed so that a dialog could open; the depth of 0 at the end then shows
    // that none did.
    Navigator navigator(this);
    DeviceManagementState state({&account.auth, nullptr, &registry, nullptr, nullptr, nullptr}, &navigator);
    QTRY_VERIFY(!state.isLoading());
    QVERIFY(!state.canUnlinkOthers());
    QSignalSpy messages(&state, &DeviceManagementState::messageShown);
    awaitTask(state.removeDevice(deviceRow("owner", "till-9", "PC")));
    QCOMPARE(shown(messages), QStringList{"إلغاء ربط أجهزة المتجر متاح لمالك المتجر فقط"});
    QCOMPARE(navigator.depth(), 0);
  }

  // The screens over the frame with the owner's services: the store profile with its logo and, as staff, read only;
  // the devices, another one unlinked through its dialog (which tells that the device keeps its queue), and this one
  // only through the logout confirmation: "إلغاء" keeps the session, confirming signs out and removes its row.
  void theScreens() {
    ScreenFixture::prepareScreens();
    const auto owner = ownerDevice(QStringLiteral("screens-owner@shop.example"));
    const QString id = *owner->auth->currentUserId();
    const QString logo = m_folder.filePath("logo.png");
    QVERIFY(shopLogo().save(logo));
    QCOMPARE(awaitTask(owner->auth->updateProfile({{"shop_name", "متجر النور للأدوات المنزلية"},
                                                   {"phone", "201009876543"},
                                                   {"address", "١٢ شارع التحرير، الدقي، الجيزة"},
                                                   {"tax_enabled", true},
                                                   {"tax_number", "512-889-301"}})),
             std::nullopt);
    DeviceRegistryService registry(owner->client.get(), [&] { return owner->auth->activeUserId(); });
    FakeDeviceInformation information;
    information.name = QStringLiteral("DESKTOP-4F2K");
    DeviceService device(information, *owner->preferences, *owner->auth, registry);
    device.init();
    // Registers this device itself. With the two rows added below it makes the three cards
    // expected on the screen.
    awaitTask(device.checkAndRegisterDevice());
    awaitTask(registry.registerDevice(deviceRow(id, "a1b2c3", "iPad")));
    awaitTask(registry.registerDevice(deviceRow(id, "laptop-0987654321", "LAPTOP-77")));
    FileChooserDouble files;
    files.system = true;  // the logo is chosen in the system's own dialog

    // The screens get their services from the locator, so all of these must be in place before a
    // screen is pushed.
    Navigator* navigator = ServiceLocator::put(new Navigator(this));
    ServiceLocator::put(owner->auth.get());
    ServiceLocator::put(owner->client.get());
    ServiceLocator::put(owner->preferences.get());
    ServiceLocator::put(owner->localDb.get());
    ServiceLocator::put(&registry);
    ServiceLocator::put(&device);
    // The type is named so that the double is stored as a FileChooser; with a deduced type it
    // would be registered as FileChooserDouble, and a lookup of the interface would miss it.
    ServiceLocator::put<FileChooser>(&files);
    AuthService* auth = owner->auth.get();
    ServiceLocator::put(
        new ZelmoraApp(SessionExits{[auth]() -> QCoro::Task<void> { co_await auth->logout(); }, {}, {}}, this));

    // Declared before the window, so the window and its items are destroyed while their engine
    // still exists.
    QQmlApplicationEngine engine;
    QStringList warnings;
    std::unique_ptr<QQuickWindow> window(
        openFrameWindow(engine, QStringLiteral("ScreenPlaceholder"), {1100, 900}, warnings));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Gives the window and the navigator to ScreenDriver, whose named, click and picture are used
    // from here on.
    drive(window.get(), navigator);
    // Calls the window's QML function by name. Untyped QML parameters are QVariant, hence the
    // argument type. A failed QVERIFY in here leaves only the lambda: the failure is recorded, but
    // the test goes on.
    const auto setDark = [&](bool dark) {
      QVERIFY(QMetaObject::invokeMethod(window.get(), "setDark", Q_ARG(QVariant, dark)));
    };

    navigator->pushScreen(QStringLiteral("CompanySettingsView"));
    QTRY_VERIFY(named(QStringLiteral("saveButton")));
    click(named(QStringLiteral("logoBox")));
    QVERIFY(FileDialogDriver::choose(logo));
    QTRY_VERIFY(named(QStringLiteral("logoImage")));
    QTRY_COMPARE(named(QStringLiteral("logoImage"))->property("status").toInt(), 1);  // Image.Ready
    picture(QStringLiteral("store_profile_light"));
    setDark(true);
    picture(QStringLiteral("store_profile_dark"));
    setDark(false);
    navigator->popToRoot();
    QTRY_COMPARE(navigator->depth(), 0);

    navigator->pushScreen(QStringLiteral("DeviceManagementView"));
    QTRY_COMPARE(allNamed(QStringLiteral("deviceCard")).size(), 3);
    QCOMPARE(allNamed(QStringLiteral("currentBadge")).size(), 1);
    picture(QStringLiteral("devices_light"));
    setDark(true);
    picture(QStringLiteral("devices_dark"));
    setDark(false);

    // Another device: its dialog, confirmed.
    QQuickItem* laptop = nullptr;
    // The card is found by the name it shows, so the test does not depend on the order in which
    // the backend returns the devices.
    for (QQuickItem* card : allNamed(QStringLiteral("deviceCard")))
      if (named(QStringLiteral("deviceName"), card)->property("text") == QStringLiteral("LAPTOP-77")) laptop = card;
    QVERIFY(laptop);
    click(named(QStringLiteral("unlinkButton"), laptop));
    QTRY_VERIFY(named(QStringLiteral("queueNote")));
    // The device screen is at depth 1 and its dialog at depth 2.
    QTRY_COMPARE(navigator->depth(), 2);
    // Waits until the card is fully opaque, so that the picture does not catch the dialog half
    // faded in.
    QTRY_COMPARE(named(QStringLiteral("dialogCard"), navigator->topRoute())->opacity(), 1.0);
    ScreenFixture::waitForNoToolTip(window.get());
    picture(QStringLiteral("devices_unlink_dialog"));
    click(named(QStringLiteral("confirmButton"), navigator->topRoute()));
    // The card leaves the list after the confirmation; the query below then shows that the row is
    // gone from the backend too, and not just hidden.
    QTRY_COMPARE(allNamed(QStringLiteral("deviceCard")).size(), 2);
    QCOMPARE(m_fixture.backend.sql("select count(*) from public.user_devices where device_id = 'laptop-0987654321'")
                 .trimmed(),
             QStringLiteral("0"));

    // This device: the logout confirmation; "إلغاء" keeps everything.
    QQuickItem* current = nullptr;
    // The badge marks this device's card. The search runs again after the unlinking, since the
    // cards found before may have been replaced.
    for (QQuickItem* card : allNamed(QStringLiteral("deviceCard")))
      if (named(QStringLiteral("currentBadge"), card)) current = card;
    QVERIFY(current);
    click(named(QStringLiteral("unlinkButton"), current));
    QTRY_COMPARE(navigator->depth(), 2);
    QTRY_COMPARE(named(QStringLiteral("dialogTitle"), navigator->topRoute())->property("text").toString(),
                 QStringLiteral("تسجيل الخروج من الجهاز الحالي"));
    click(named(QStringLiteral("cancelButton"), navigator->topRoute()));
    QTRY_COMPARE(navigator->depth(), 1);
    QVERIFY(owner->auth->isLoggedIn());
    click(named(QStringLiteral("unlinkButton"), current));
    QTRY_COMPARE(navigator->depth(), 2);
    click(named(QStringLiteral("confirmButton"), navigator->topRoute()));
    // The logout runs as a coroutine and talks to the backend, so its end is awaited before the
    // row is counted.
    QTRY_VERIFY(!owner->auth->isLoggedIn());
    QCOMPARE(
        m_fixture.backend.sql("select count(*) from public.user_devices where device_id = '" + device.deviceId() + "'")
            .trimmed(),
        QStringLiteral("0"));
    navigator->popToRoot();
    QTRY_COMPARE(navigator->depth(), 0);
    // Checked last, so it covers warnings from both screens, both looks and the dialogs; all of
    // them are printed when it fails.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }
};

// Real windows and pictures need a GUI application, which QTEST_MAIN creates and the guiless
// variant does not.
QTEST_MAIN(ProfileScreensTest)
#include "tst_profile_screens.moc"
