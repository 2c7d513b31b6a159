#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "platform/instance_channel.h"

using Claim = InstanceChannel::Claim;

namespace {

// A later start claims the folder as the program does before it has an event loop: blocking until answered. It runs
// on a thread of its own so that the first, on this one, can answer.
Claim claimFromAnotherStart(const QString& folder, const QStringList& arguments) {
  std::atomic<Claim> claim = Claim::NoAnswer;
  std::unique_ptr<QThread> start(QThread::create([&] { claim = InstanceChannel(folder).claim(arguments); }));
  start->start();
  while (!start->wait(10)) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  return claim;
}

}  // namespace

// One program per data folder: a later start on the same folder hands its arguments to the first and ends.
class InstanceChannelTest : public QObject {
  Q_OBJECT

 private slots:
  void laterStartHandsItsArgumentsToTheFirst() {
    QTemporaryDir folder;
    InstanceChannel first(folder.path());
    QCOMPARE(first.claim({}), Claim::First);
    QSignalSpy received(&first, &InstanceChannel::argumentsReceived);

    const QStringList arguments{QStringLiteral("zelmora://login-callback?code=a1&type=recovery#token"),
                                QStringLiteral("فاتورة ١٢"), QString()};
    QCOMPARE(claimFromAnotherStart(folder.path(), arguments), Claim::HandedOver);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), arguments);

    QCOMPARE(claimFromAnotherStart(folder.path(), {}), Claim::HandedOver);
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.last().first().toStringList(), QStringList());
  }

  void otherFoldersRunSideBySide() {
    QTemporaryDir one, other;
    InstanceChannel first(one.path());
    InstanceChannel second(other.path());
    QCOMPARE(first.claim({}), Claim::First);
    QCOMPARE(second.claim({}), Claim::First);
    QVERIFY(first.serverName() != second.serverName());
  }

  void folderIsFreeAgainOnceTheFirstEnds() {
    QTemporaryDir folder;
    { QCOMPARE(InstanceChannel(folder.path()).claim({}), Claim::First); }
    InstanceChannel next(folder.path());
    QCOMPARE(next.claim({}), Claim::First);
    QSignalSpy received(&next, &InstanceChannel::argumentsReceived);
    QCOMPARE(claimFromAnotherStart(folder.path(), {QStringLiteral("x")}), Claim::HandedOver);
    QCOMPARE(received.size(), 1);
  }

  // Whatever a local peer sends that is not a list of texts reaches no one and is cut off.
  void malformedHandOversAreDropped_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("not json") << QByteArray("zelmora://login-callback\n");
    QTest::newRow("not a list") << QByteArray("{\"a\":1}\n");
    QTest::newRow("not texts") << QByteArray("[\"a\",2]\n");
    QTest::newRow("no end of line within the limit") << QByteArray(InstanceChannel::kMaxMessageBytes + 10, 'x');
  }
  void malformedHandOversAreDropped() {
    QFETCH(QByteArray, message);
    QTemporaryDir folder;
    InstanceChannel first(folder.path());
    QCOMPARE(first.claim({}), Claim::First);
    QSignalSpy received(&first, &InstanceChannel::argumentsReceived);

    QLocalSocket peer;
    peer.connectToServer(first.serverName());
    QVERIFY(peer.waitForConnected(5000));
    peer.write(message);
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(peer.readAll(), QByteArray());
    QCOMPARE(received.size(), 0);
  }
};

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "tst_instance_channel.moc"
