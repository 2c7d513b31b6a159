/*
 * Calls each platform adapter and compares its answer with what Qt or the build reports for the
 * same thing. Opened addresses are caught by a handler object that stands in for the browser and
 * records them. The asynchronous checks are awaited in place, so each test runs straight through.
 */
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSysInfo>
#include <QtTest>

#include "await_task.h"
#include "platform/build_package_information.h"
#include "platform/desktop_url_launcher.h"
#include "platform/system_clipboard.h"
#include "platform/system_device_authentication.h"
#include "platform/system_device_information.h"

// Receives the addresses the desktop would have handed to the browser.
class HttpsHandler : public QObject {
  Q_OBJECT

 public slots:
  // Must stay a slot: QDesktopServices finds it by the name given at registration.
  void open(const QUrl& url) { opened << url; }

 public:
  QList<QUrl> opened;
};

// The desktop's own facilities as the services meet them, in a real window session.
class PlatformAdaptersTest : public QObject {
  Q_OBJECT

 private slots:
  void theDeviceIsNamedByItsHostName() {
    const QString name = SystemDeviceInformation().computerName();
    QVERIFY(!name.isEmpty());
    // The expected name is trimmed, so the adapter must not return surrounding white space.
    QCOMPARE(name, QSysInfo::machineHostName().trimmed());
  }

  void thePackageIsThisBuild() {
    const BuildPackageInformation package;
    QCOMPARE(package.version(), QStringLiteral(EXPECTED_VERSION));
    QCOMPARE(package.buildNumber(), QStringLiteral(EXPECTED_BUILD_NUMBER));
    // Version "1.0" with build number "7" must give "1.0+7".
    QCOMPARE(buildVersion(), package.version() + u'+' + package.buildNumber());
  }

  // A Linux desktop offers no device authentication, so nobody is ever asked.
  void noDeviceAuthenticationOnThisDesktop() {
    SystemDeviceAuthentication authentication;
    QVERIFY(!awaitTask(authentication.isDeviceSupported()));
    QVERIFY(!awaitTask(authentication.canCheckBiometrics()));
    QVERIFY(!awaitTask(authentication.authenticate(QStringLiteral("قم بالمسح لتأكيد هويتك"))));
  }

  void addressesGoToTheDesktopsHandler() {
    HttpsHandler handler;
    // Registered for https alone, so an address of another scheme would not reach this handler.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &handler, "open");
    const QUrl address(QStringLiteral("https://downloads.zelmora.example/zelmora-1.0.12.exe"));
    QVERIFY(DesktopUrlLauncher().open(address));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(handler.opened, QList<QUrl>{address});
  }

  void theClipboardKeepsPlainText() {
    SystemClipboard clipboard;
    clipboard.setText(QStringLiteral("1,250.50 ج.م"));
    QCOMPARE(clipboard.text(), QStringLiteral("1,250.50 ج.م"));
    // Reads past the adapter, so text it merely kept for itself would fail here.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,250.50 ج.م"));
  }
};

// The clipboard needs a QGuiApplication, which the guiless main would not create.
QTEST_MAIN(PlatformAdaptersTest)
#include "tst_platform_adapters.moc"
