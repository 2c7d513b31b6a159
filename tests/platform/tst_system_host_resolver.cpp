#include <QSemaphore>
#include <QtTest>
#include <memory>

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

  // A name server out of reach: the caller gets its time-out at once, the lookup is left to its own thread, and its
  // late answer, after the resolver and the wait are gone, reaches nobody.
  void aLookupWithoutAnswerIsLeftBehind() {
    auto answer = std::make_shared<QSemaphore>();
    auto answered = std::make_shared<QSemaphore>();
    {
      SystemHostResolver resolver([answer, answered](const QString&) {
        answer->acquire();
        QHostInfo info;
        info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
        answered->release();
        return info;
      });
      QVERIFY_THROWS_EXCEPTION(HostLookupError, awaitTask(resolver.lookup("shop.example", 50ms)));
    }
    answer->release();
    QVERIFY(answered->tryAcquire(1, 5000));
    QCoreApplication::processEvents();
  }
};

QTEST_GUILESS_MAIN(SystemHostResolverTest)
#include "tst_system_host_resolver.moc"
