#include <QtTest>

#include "await_task.h"
#include "core/errors.h"
#include "platform/system_host_resolver.h"

using namespace std::chrono_literals;

// The operating system's resolver on names this machine answers itself; nothing leaves the machine.
class SystemHostResolverTest : public QObject {
  Q_OBJECT

 private slots:
  void answersLocalNames() {
    SystemHostResolver resolver;
    QVERIFY(!awaitTask(resolver.lookup("localhost", 3000ms)).isEmpty());
    // A literal counts only when a name is found for it.
    QCOMPARE(awaitTask(resolver.lookup("127.0.0.1", 3000ms)).first(), QHostAddress(QHostAddress::LocalHost));
  }

  void failsForANameThatCannotExist() {
    SystemHostResolver resolver;
    QVERIFY_THROWS_EXCEPTION(HostLookupError, awaitTask(resolver.lookup("zelmora.invalid", 3000ms)));
  }
};

QTEST_GUILESS_MAIN(SystemHostResolverTest)
#include "tst_system_host_resolver.moc"
