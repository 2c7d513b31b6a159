#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>

#include "backup_fixture.h"
#include "core/service_locator.h"
#include "document_fixture.h"
#include "presentation/frame/navigator.h"
#include "root_window_fixture.h"

// The restore's progress dialog over the root window during a real restore, held at its third table (of four) by a job
// that keeps the database worker busy: its texts and progress, that neither a tap outside nor a key closes it, that it
// closes when the restore ends, and pictures of it in the light and the dark theme.
class RestoreProgressDialogTest : public QObject, public BackupFixture {
  Q_OBJECT

 private:
  static QQuickItem* findItem(QQuickItem* root, const char* name) {
    return root ? root->findChild<QQuickItem*>(name) : nullptr;
  }

 private slots:
  void initTestCase() {
    setUpRepository();
    const QJsonObject data{
        {"products", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "شاي"}, {"price", 5.5}, {"stock", 12}}}},
        {"persons", QJsonArray{QJsonObject{{"id", "c1"}, {"name", "أحمد علي"}, {"type", "customer"}}}},
        {"sales", QJsonArray{}},
        {"expenses", QJsonArray{}}};
    QFile file(QDir(temporary.path()).filePath("backup.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"version", "1.0"}, {"data", data}}).toJson());
    chooser.file = file.fileName();
  }

  void showsTheRestoreUntilItEnds_data() {
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << 0;
    QTest::newRow("dark") << 1;
  }

  void showsTheRestoreUntilItEnds() {
    QFETCH(int, theme);
    RootWindowFixture root;
    QVERIFY(root.open());
    QQuickWindow* window = root.window();
    QQmlProperty(window, "Material.theme", qmlContext(window)).write(theme);
    Navigator& presenter = *ServiceLocator::find<Navigator>();
    resetRepository();
    setUpBackup(&presenter);

    // When the third table is about to be written, a job that waits for the gate goes to the worker first.
    QSemaphore gate;
    std::optional<QCoro::Task<void>> blocker;
    RestoreProgress* progress = backup->restoreProgress();
    connect(progress, &RestoreProgress::changed, this, [&] {
      if (!blocker && progress->statusText() == "جاري استيراد جدول \"persons\"...")
        blocker = db->runInTransaction([&gate](LocalStore&) { gate.acquire(); });
    });
    std::optional<std::optional<QString>> result;
    QCoro::connect(backup->restoreFromBackup(), this, [&](std::optional<QString> message) { result = message; });

    QTRY_VERIFY(blocker || result);
    QVERIFY2(blocker, qPrintable(result->value_or("the restore ended without a message")));
    QQuickItem* dialog = presenter.topRoute();
    QVERIFY(dialog);
    QQuickItem* status = findItem(dialog, "statusText");
    QTRY_COMPARE(status->property("text").toString(), QString("جاري استيراد جدول \"persons\"..."));
    QVERIFY(qFuzzyCompare(findItem(dialog, "progressBar")->property("value").toDouble(), 0.55));
    QQuickItem* card = findItem(dialog, "restoreCard");
    QVERIFY(card->width() >= 320 && card->width() <= 480);
    QVERIFY(card->height() < dialog->height());

    // Neither a tap beside the card nor the back key closes it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Back);
    QTest::qWait(100);  // a few frames, for the picture and for a close that must not come
    QCOMPARE(presenter.topRoute(), dialog);
    QDir().mkpath(picturesFolder());
    QVERIFY(window->grabWindow().save(picturesFolder() + "/restore_progress_" + QTest::currentDataTag() + ".png"));

    gate.release();
    QTRY_VERIFY(result);
    QCOMPARE(*result, std::nullopt);
    QTRY_VERIFY(!presenter.topRoute());
    awaitTask(std::move(*blocker));
    QCOMPARE(cachedTable("persons").size(), 1);
    const QStringList warnings = root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }
};

QTEST_MAIN(RestoreProgressDialogTest)
#include "tst_restore_progress_dialog.moc"
