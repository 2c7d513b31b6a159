#include <QQmlProperty>
#include <QQuickItem>
#include <QtQuickTest>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "platform/key_value_store.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "presentation/sync/sync_errors_sheet_state.h"
#include "presentation/sync/sync_indicator_state.h"
#include "root_window_fixture.h"
#include "services/localdb/sync_operations.h"
#include "services/settings/theme_service.h"
#include "still_picture.h"
#include "sync_device.h"

// The sync indicator and the failed-operations sheet over the real root window, on a device whose queue the real
// local backend refuses in three ways (its row security, a fault of its own, a product it does not have yet): the
// indicator shows them failed, the sheet lists each with what it is and why it failed, retry, retry all and remove
// work against the backend, a stock change cannot be removed, and the indicator's tap says what it does.
class FailedOperationsTest : public QObject {
  Q_OBJECT

 private:
  BackendClientFixture m_fixture;
  RootWindowFixture m_root;
  Navigator* m_navigator = nullptr;
  QTemporaryDir m_folder;
  std::unique_ptr<KeyValueStore> m_preferences;
  std::unique_ptr<ThemeService> m_theme;
  std::unique_ptr<SyncDevice> m_device;
  int m_devices = 0;

  QString sql(const QString& query) { return m_fixture.backend.sql(query); }

  // The store's three failed operations, in queue order: a sale the backend's own fault refuses three times, a line
  // of another store's sale that row security refuses at once, and a stock change of a product not on the backend.
  void queueThreeFailures() {
    const QString other =
        m_fixture.ownerClient(QStringLiteral("other%1@shop.example").arg(m_devices))->auth()->currentUser()->id;
    sql("insert into public.sales (id, user_id) values ('other-sale', '" + other + "')");
    sql("create or replace function public.refuse_sales() returns trigger language plpgsql as $$ begin "
        "raise exception 'sales are closed'; end $$;"
        "create trigger refuse_sales before insert or update on public.sales for each row when (new.id = 's1') "
        "execute function public.refuse_sales();");
    m_device->queue("sales", SyncOperation::kUpsert, "s1", {{"id", "s1"}, {"total", 150.5}});
    m_device->queue("sale_items", SyncOperation::kInsert, "line-1",
                    {{"id", "line-1"}, {"sale_id", "other-sale"}, {"product_id", "p1"}, {"quantity", 1}});
    m_device->queue("products", SyncOperation::kStockDelta, "p9",
                    {{"product_id", "p9"}, {"delta", -2}, {"reason", "sale"}});
    for (int attempt = 0; attempt < 3; ++attempt) m_device->push();
    QTRY_COMPARE(m_device->sync->failedCount(), 3);
  }

  QQuickItem* sheet() const { return m_navigator->isBottomSheetOpen() ? m_navigator->topRoute() : nullptr; }
  SyncErrorsSheetState* sheetState() const { return sheet()->findChild<SyncErrorsSheetState*>(); }
  // The list's delegates are items of the scene only, without a parent object: found through the items.
  static void collectNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
      if (child->objectName() == name && child->isVisible()) found << child;
      collectNamed(child, name, found);
    }
  }
  QList<QQuickItem*> cards() const {
    QList<QQuickItem*> visible;
    collectNamed(sheet(), QStringLiteral("operationCard"), visible);
    // In the list's order; their places may still move while the list lays them out.
    std::sort(visible.begin(), visible.end(),
              [](QQuickItem* a, QQuickItem* b) { return a->property("index").toInt() < b->property("index").toInt(); });
    return visible;
  }
  // What each card shows, once the list has laid them out: title, time, detail, error and its buttons.
  QStringList cardTexts() const {
    QStringList texts;
    for (QQuickItem* card : cards()) {
      QStringList buttons;
      if (shownIn(card, "retryButton")) buttons << "retry";
      if (shownIn(card, "ignoreButton")) buttons << "ignore";
      texts << QStringList{textIn(card, "operationTitle"), textIn(card, "operationTime"),
                           textIn(card, "operationDetail"), textIn(card, "operationError"), buttons.join(", ")}
                   .join(" | ");
    }
    return texts;
  }
  QStringList cardTitles() const {
    QStringList titles;
    for (QQuickItem* card : cards()) titles << textIn(card, "operationTitle");
    return titles;
  }
  static QQuickItem* named(QQuickItem* item, const char* name) {
    QList<QQuickItem*> found;
    collectNamed(item, QString::fromLatin1(name), found);
    return found.isEmpty() ? nullptr : found.first();
  }
  static QString textIn(QQuickItem* item, const char* name) {
    QQuickItem* found = named(item, name);
    return found ? found->property("text").toString() : QString();
  }
  static bool shownIn(QQuickItem* item, const char* name) { return named(item, name) != nullptr; }
  void click(QQuickItem* item) {
    QVERIFY(item);
    QVERIFY(QQuickTest::qWaitForPolish(m_root.window()));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_root.window(), Qt::LeftButton, {}, centre.toPoint());
  }
  void openSheet(SyncIndicatorState& indicator) {
    indicator.tap();
    QTRY_VERIFY(m_navigator->isBottomSheetOpen());
    QTRY_VERIFY(!sheetState()->loading());
    QQuickItem* panel = sheet()->findChild<QQuickItem*>("sheetPanel");
    QTRY_VERIFY(qFuzzyCompare(panel->y(), sheet()->height() - panel->height() + 24));
  }
  QString snackbarText(const char* name) const {
    return m_navigator->snackbar()->findChild<QQuickItem*>(name)->property("text").toString();
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_navigator = ServiceLocator::put(new Navigator(this));
    m_preferences = std::make_unique<KeyValueStore>(m_folder.filePath("preferences.ini"));
    m_theme = std::make_unique<ThemeService>(*m_preferences);
    ZelmoraApp::create(nullptr, nullptr)->watch(nullptr, nullptr, m_theme.get());
    QVERIFY(m_root.open());
    // Clicks need the window shown, not focused: other tests' windows on the display may hold the focus.
    QVERIFY(QTest::qWaitForWindowExposed(m_root.window()));
  }

  void init() {
    Clock::setFixed(QDateTime(QDate(2026, 3, 7), QTime(14, 7), Qt::LocalTime));
    m_device =
        std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("owner%1@shop.example").arg(++m_devices)));
    // The sheet finds the device's store and sync engine as the program's own.
    ServiceLocator::put(m_device->store.service.get());
    ServiceLocator::put(m_device->sync.get());
    m_device->sync->onInit();
  }

  void cleanup() {
    m_navigator->closeAllSnackbars();
    m_navigator->popToRoot();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_device->sync->onClose();
    m_device.reset();
    if (m_theme->isDarkMode()) m_theme->switchTheme();
    Clock::reset();
    sql("drop trigger if exists refuse_sales on public.sales;"
        "truncate public.sales, public.sale_items, public.products, public.applied_stock_operations cascade");
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  void indicatorShowsTheFailuresAndTheSheetListsEach() {
    queueThreeFailures();
    SyncIndicatorState indicator(m_device->sync.get(), m_device->network.get(), m_navigator);
    QCOMPARE(indicator.look().state, SyncIndicatorLook::State::Failed);
    QCOMPARE(indicator.count(), QStringLiteral("3!"));
    QCOMPARE(indicator.tooltip(), QStringLiteral("يوجد 3 عمليات فاشلة. اضغط للتفاصيل"));
    QVERIFY(!indicator.longPressEnabled() == indicator.spinning());

    // A long press does nothing while operations have failed; a tap opens the sheet.
    awaitTask(indicator.longPressed());
    QVERIFY(!m_navigator->hasSnackbar());
    openSheet(indicator);
    QCOMPARE(sheetState()->count(), 3);
    QCOMPARE(textIn(sheet(), "retryAllButton"), QStringLiteral("إعادة محاولة كافة العمليات (3)"));
    // A stock change can only be retried.
    QTRY_COMPARE(cardTexts(), (QStringList{"عملية upsert | 2026/03/07 14:07 | الجدول: sales - الإجمالي: 150.5 | "
                                           "رفض السيرفر العملية (P0001) | retry, ignore",
                                           "عملية insert | 2026/03/07 14:07 | الجدول: sale_items | "
                                           "السيرفر لا يسمح لهذا الحساب بتعديل هذا السجل (42501) | retry, ignore",
                                           "عملية stock_delta | 2026/03/07 14:07 | الجدول: products | "
                                           "السجل الذي تخصه العملية غير موجود على السيرفر بعد | retry"}));
  }

  void retryRetryAllAndRemove() {
    queueThreeFailures();
    SyncIndicatorState indicator(m_device->sync.get(), m_device->network.get(), m_navigator);
    openSheet(indicator);

    // The backend takes sales again: the retried sale leaves the list and a cycle delivers it.
    sql("drop trigger refuse_sales on public.sales");
    QTRY_COMPARE(cardTitles().size(), 3);
    click(named(cards()[0], "retryButton"));
    QTRY_COMPARE(sheetState()->count(), 2);
    QTRY_COMPARE(sql("select count(*) from public.sales where id = 's1'"), QStringLiteral("1"));
    QTRY_VERIFY(!m_device->sync->isSyncing());

    // The product arrives on the backend; retrying all delivers its stock change, and row security refuses the line
    // again.
    sql("insert into public.products (id, user_id, name, stock) values ('p9', '" + m_device->storeId() +
        "', 'شاي', 10)");
    click(named(sheet(), "retryAllButton"));
    QVERIFY(sheetState()->loading());
    QVERIFY(!named(sheet(), "retryAllButton")->isEnabled());
    QTRY_VERIFY(!sheetState()->loading());
    QCOMPARE(sql("select stock from public.products where id = 'p9'"), QStringLiteral("8"));
    QCOMPARE(sheetState()->count(), 1);
    QTRY_COMPARE(cardTitles(), QStringList{"عملية insert"});

    // Removing asks first and names what will never reach the backend; a cancel keeps it.
    click(named(cards()[0], "ignoreButton"));
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QCOMPARE(textIn(m_navigator->topRoute(), "dialogMessage"),
             QStringLiteral("لن تصل هذه العملية إلى السيرفر أبداً: عملية insert، الجدول: sale_items. يبقى التغيير على "
                            "هذا الجهاز وحده. هل تريد تجاهلها؟"));
    QTRY_COMPARE(m_navigator->topRoute()->findChild<QQuickItem*>("dialogCard")->opacity(), 1.0);
    click(named(m_navigator->topRoute(), "cancelButton"));
    QTRY_VERIFY(!m_navigator->isDialogOpen());
    QCOMPARE(sheetState()->count(), 1);

    click(named(cards()[0], "ignoreButton"));
    QTRY_VERIFY(m_navigator->isDialogOpen());
    QTRY_COMPARE(m_navigator->topRoute()->findChild<QQuickItem*>("dialogCard")->opacity(), 1.0);
    click(named(m_navigator->topRoute(), "removeButton"));
    QTRY_COMPARE(sheetState()->count(), 0);
    QVERIFY(shownIn(sheet(), "emptyText"));
    QCOMPARE(textIn(sheet(), "emptyText"), QStringLiteral("لا يوجد عمليات فاشلة 🎉"));
    QVERIFY(!shownIn(sheet(), "retryAllButton"));
    QVERIFY(awaitTask(m_device->store.service->getPendingOperations()).isEmpty());
    QCOMPARE(sql("select count(*) from public.sale_items"), QStringLiteral("0"));
    // The indicator follows the queue.
    QTRY_COMPARE(indicator.look().state, SyncIndicatorLook::State::Synced);
  }

  void tapAndLongPressSayWhatTheyDo_data() {
    QTest::addColumn<bool>("longPress");
    QTest::addColumn<bool>("inReach");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("completion");
    const QString complete = QStringLiteral("تمت المزامنة بنجاح — كافة بياناتك محدثة ✅");
    QTest::newRow("tap online, nothing waits") << false << true << 0 << "بدء المزامنة"
                                               << "جاري تحديث البيانات والتحقق من السيرفر..." << complete;
    QTest::newRow("tap online, two waiting") << false << true << 2 << "بدء المزامنة"
                                             << "جاري رفع 2 عملية وتحديث البيانات..." << complete;
    QTest::newRow("tap offline, nothing waits") << false << false << 0 << "بدون إنترنت"
                                                << "أنت الآن في وضع عدم الاتصال."
                                                << "";
    QTest::newRow("tap offline, two waiting") << false << false << 2 << "بدون إنترنت"
                                              << "لا يمكن المزامنة الآن. يوجد 2 عملية بانتظار الاتصال بالإنترنت."
                                              << "";
    QTest::newRow("long press online") << true << true << 2 << "مزامنة شاملة 🔄"
                                       << "جاري سحب وتحديث كافة الجداول والمخازن بالكامل من السيرفر..."
                                       << "تمت المزامنة الشاملة بنجاح — كافة البيانات مطابقة للسيرفر 100% ✅";
    QTest::newRow("long press offline") << true << false << 2 << ""
                                        << ""
                                        << "";
  }

  void tapAndLongPressSayWhatTheyDo() {
    QFETCH(bool, longPress);
    QFETCH(bool, inReach);
    QFETCH(int, waiting);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, completion);
    for (int i = 0; i < waiting; ++i)
      m_device->queue("expenses", SyncOperation::kUpsert, QStringLiteral("e%1").arg(i),
                      {{"id", QStringLiteral("e%1").arg(i)}, {"title", "كهرباء"}, {"amount", 120}});
    SyncIndicatorState indicator(m_device->sync.get(), m_device->network.get(), m_navigator);
    QTRY_COMPARE(indicator.count(), waiting > 0 ? QString::number(waiting) : QString());
    if (!inReach) m_device->setBackendInReach(false);

    awaitTask(longPress ? indicator.longPressed() : indicator.tapped());
    if (title.isEmpty()) {
      QVERIFY(!m_navigator->hasSnackbar());
      return;
    }
    QCOMPARE(snackbarText("snackbarTitle"), title);
    QCOMPARE(snackbarText("snackbarMessage"), message);
    m_navigator->closeTopRoute();
    if (completion.isEmpty()) {
      QVERIFY(!m_navigator->hasSnackbar());
      QCOMPARE(sql("select count(*) from public.expenses"), QStringLiteral("0"));
    } else {
      QCOMPARE(snackbarText("snackbarTitle"), QStringLiteral("مكتمل"));
      QCOMPARE(snackbarText("snackbarMessage"), completion);
      QCOMPARE(sql("select count(*) from public.expenses"), QString::number(waiting));
    }
    sql("truncate public.expenses");
  }

  void pictureOfTheSheet_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }

  void pictureOfTheSheet() {
    QFETCH(bool, dark);
    if (dark) m_theme->switchTheme();
    queueThreeFailures();
    SyncIndicatorState indicator(m_device->sync.get(), m_device->network.get(), m_navigator);
    openSheet(indicator);
    QDir().mkpath("screenshots");
    QVERIFY(stillPicture(m_root.window()).save(
        QStringLiteral("screenshots/failed_operations_%1.png").arg(QLatin1String(QTest::currentDataTag()))));
  }
};

QTEST_MAIN(FailedOperationsTest)
#include "tst_failed_operations.moc"
