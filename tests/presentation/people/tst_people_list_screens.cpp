/*
 * Opens the customer and supplier lists in a window, works them by clicks and keys, and reads the
 * results back from item properties, the navigator, the URL launcher and the cached tables. open()
 * pushes a screen and waits for its cards; cardOf and textOf then find what a card shows. The
 * store is seeded once for the whole run, while cleanup puts the settings, rights, searches and
 * orders back. Persons added by addSheet remain and pictures adds a generated shop, so tests that
 * expect exact lists or totals have to be declared before them.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "core/service_locator.h"
#include "presentation/frame/link_opener.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/customer_accounts.h"
#include "presentation/people/lists/people_controller.h"
#include "presentation/purchases/accounts/supplier_accounts.h"
#include "recording_url_launcher.h"
#include "repository_fixture.h"
#include "screen_fixture.h"
#include "store_generator.h"

namespace {

QJsonObject person(const QString& id, const QString& name, const QString& type, double balance, const QString& phone) {
  return {{"id", id},       {"name", name},       {"type", type},
          {"phone", phone}, {"balance", balance}, {"opening_balance", balance}};
}

}  // namespace

// The customer and supplier lists on a real store with the real people controller, opened by the names the
// dashboard pushes: the twins' differences, the statistics, the badges, the sort sheet's mark, the search and its
// empty text, call and WhatsApp through the URL opening, the add sheet's refusals and phone, rights, privacy, a card
// that opens the account, and pictures of a generated shop's lists in both looks.
class PeopleListScreensTest : public QObject, public RepositoryFixture, public ScreenFixture {
  Q_OBJECT

  RecordingUrlLauncher m_launcher;
  // Made in initTestCase as a child of this object and shared by the whole run, so a search or an
  // order that a test leaves set would show in the next one.
  PeopleController* m_people = nullptr;

  static QString viewOf(const QString& kind) {
    return kind == u"customer" ? QStringLiteral("CustomersView") : QStringLiteral("SuppliersView");
  }
  void open(const QString& kind) {
    m_navigator->pushScreen(viewOf(kind));
    QTRY_VERIFY(named("personList", topRoute()));
    // The screen slides in: the cards that fit are made once it has its size.
    const qsizetype listed =
        (kind == u"customer" ? m_people->filteredCustomers() : m_people->filteredSuppliers()).size();
    // Two suppliers are ready with two cards, a longer list with three. Asking for the full number
    // could wait for cards that do not fit in the window and are not made.
    QTRY_VERIFY(allNamed("personCard", topRoute()).size() >= std::min<qsizetype>(listed, 3));
  }
  // A missing item reads as an empty text. An expected "" therefore accepts both, as with the
  // movement of a person without ledger rows; where the item itself counts, test named() too.
  QString textOf(const QString& name, QQuickItem* under = nullptr) const {
    QQuickItem* found = named(name, under);
    return found ? found->property("text").toString() : QString();
  }
  // Looks through the cards that exist at this moment, so it gives null for a person whose card is
  // not made yet or lies outside the part of the list that has been made.
  QQuickItem* cardOf(const QString& name) const {
    for (QQuickItem* card : allNamed("personCard", topRoute()))
      if (textOf("personName", card) == name) return card;
    return nullptr;
  }
  QStringList shownNames() const {
    QStringList names;
    for (QQuickItem* card : allNamed("personCard", topRoute())) names << textOf("personName", card);
    return names;
  }
  QString snackbarText() const {
    return m_navigator->snackbar() ? m_navigator->snackbar()->property("message").toString() : QString();
  }
  // Sets the property directly, with no click or key events, so the field needs no focus. The
  // search in twins uses type() instead, because there the keyboard focus is part of the check.
  void fill(const QString& field, const QString& text) { named(field, topRoute())->setProperty("text", text); }
  // Reads the cached table instead of the list and collects each match, so that a person saved
  // twice shows as two.
  QList<QJsonObject> personsNamed(const QString& name) {
    QList<QJsonObject> found;
    for (const QJsonObject& row : cachedTable("persons"))
      if (row.value("name").toString() == name) found << row;
    return found;
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Africa/Cairo");
    prepareScreens();
    setUpRepository();
    resetRepository();
    // The phone "ext." has text but no digit: enough for the card to offer its buttons, not enough
    // to make a number. The supplier at -0.01 lies just past zero on the negative side.
    seed("persons",
         {person("owes", "Owes", "customer", 500, "201001234567"), person("credit", "credit", "customer", -200, ""),
          person("settled", "salma", "customer", 0.0005, "ext."),
          person("paid", "Delta Trading", "supplier", 0, "966500000001"),
          person("owed", "nile", "supplier", -0.01, "")});
    seed("vault_transactions", {{{"id", "v1"},
                                 {"type", "payment"},
                                 {"amount", 20},
                                 {"title", "قبض من العميل: Owes"},
                                 {"person_id", "owes"},
                                 {"date", "2026-11-02T10:00:00"}}});
    setUpServices(this);
    ServiceLocator::put(repo.get());
    ServiceLocator::put(m_preferences.get());
    ServiceLocator::put(new LinkOpener(m_launcher, this));
    // This controller is given a parent but no services, so the repository and the preferences are
    // registered first. The store is seeded before it too, so that its first load finds the three
    // customers.
    m_people = ServiceLocator::put(new PeopleController(this));
    ServiceLocator::put(new CustomerAccounts(this));
    ServiceLocator::put(new SupplierAccounts(this));
    QTRY_COMPARE(m_people->customers().size(), 3);

    QVERIFY(showWindow(QStringLiteral("ScreenPlaceholder"), {1280, 860}));
  }

  void init() { failOnQmlWarnings(); }

  // The screens are closed before the settings change back, so no open list has to follow the
  // resets. The check for warnings comes last, so that it also covers the closing and the resets.
  void cleanup() {
    closeScreens();
    m_settings->togglePrivacyMode(false);
    m_account->setProfile({{"id", "me"}});
    m_people->clearCustomerSearch();
    m_people->clearSupplierSearch();
    m_people->setCustomerSortOption("name");
    m_people->setSupplierSortOption("name");
    m_launcher.accepts = true;
    m_launcher.opened.clear();
    setDark(false);
    expectNoWarnings();
  }

  void cleanupTestCase() { closeWindow(); }

  // What tells the two lists apart, over the same screen; the first statistic adds every balance, credits too.
  void twins_data() {
    // The texts stand in the order in which twins reads them: the bar's title, both statistics as
    // title and value, the search placeholder and the add label at 0 to 6, then the empty notice
    // at 7 and the sheet's heading at 8.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("texts");
    // The total is 500 - 200 + 0.0005 = 300.0005, shown as 300.
    QTest::newRow("customers") << "customer" << QStringList{"العملاء",
                                                            "إجمالي المستحقات",
                                                            "300 ج.م",
                                                            "عدد العملاء",
                                                            "3",
                                                            "بحث باسم العميل أو الهاتف...",
                                                            "إضافة عميل",
                                                            "لا يوجد عملاء يطابقون بحثك",
                                                            "إضافة عميل جديد"};
    // The total keeps its sign and two decimals: 0 + -0.01 is shown as -0.01.
    QTest::newRow("suppliers") << "supplier"
                               << QStringList{"الموردين",
                                              "إجمالي الديون",
                                              "-0.01 ج.م",
                                              "عدد الموردين",
                                              "2",
                                              "بحث باسم المورد أو الهاتف...",
                                              "إضافة مورد",
                                              "لا يوجد موردين يطابقون بحثك",
                                              "إضافة مورد جديد"};
  }
  void twins() {
    QFETCH(QString, kind);
    QFETCH(QStringList, texts);
    open(kind);
    QQuickItem* screen = topRoute();
    QQuickItem* total = named("totalStatistic", screen);
    QQuickItem* count = named("countStatistic", screen);
    const QStringList shown{named("screenBar", screen)->property("title").toString(),
                            total->property("title").toString(),
                            total->property("value").toString(),
                            count->property("title").toString(),
                            count->property("value").toString(),
                            named("searchField", screen)->property("placeholder").toString(),
                            textOf("addText", screen)};
    QCOMPARE(shown, texts.mid(0, 7));
    type(named("searchField", screen), "zzz");
    QTRY_COMPARE(textOf("emptyNotice", screen), texts.at(7));
    QVERIFY(allNamed("personCard", screen).isEmpty());
    // Rubbed out by keys, the search brings the cards back and keeps the keyboard: the first card does not take it.
    QQuickItem* input = named("input", named("searchField", screen));
    // One Backspace for each z typed. The count statistic at index 4 doubles as the number of
    // cards expected back, which works because so short a list fits in the window whole.
    for (int key = 0; key < 3; ++key) QTest::keyClick(screen->window(), Qt::Key_Backspace);
    QTRY_COMPARE(allNamed("personCard", topRoute()).size(), shown.at(4).toInt());
    QVERIFY(input->hasActiveFocus());
    // The second round empties the field with its button instead of by keys, so the input's own
    // text is checked as well as the list.
    type(named("searchField", screen), "zzz");
    QTRY_VERIFY(allNamed("personCard", screen).isEmpty());
    click(named("clearSearch", screen));
    QTRY_COMPARE(allNamed("personCard", topRoute()).size(), shown.at(4).toInt());
    QCOMPARE(named("input", named("searchField", screen))->property("text").toString(), QString());
    click(named("addPerson", screen));
    waitForSheet();
    QCOMPARE(textOf("addHeading", topRoute()), texts.at(8));
  }

  // A customer's badge by the thresholds over the absolute amount; a supplier's signed balance; the colour the
  // ledgers' one reading gives a balance (red while something is owed, whoever owes it); the last movement only for a
  // person with ledger rows; call and WhatsApp only with a phone.
  void cards_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("movement");
    QTest::newRow("owing customer") << "customer"
                                    << "Owes"
                                    << "عليه (مدين)"
                                    << "500 ج.م"
                                    << "#dc2626"
                                    << "201001234567"
                                    << "آخر حركة: 2026/11/02";
    // The sign moves into the badge: -200 is shown as 200 with the credit wording, in the same
    // colour as a settled balance.
    QTest::newRow("customer in credit") << "customer"
                                        << "credit"
                                        << "له (دائن)"
                                        << "200 ج.م"
                                        << "#059669"
                                        << "لا يوجد رقم"
                                        << "";
    // 0.0005 is above zero yet falls under the threshold, so the card says settled, and the amount
    // rounds to 0. The phone is shown as stored even though it holds no digit.
    QTest::newRow("0.0005 is settled") << "customer"
                                       << "salma"
                                       << "خالص"
                                       << "0 ج.م"
                                       << "#059669"
                                       << "ext."
                                       << "";
    QTest::newRow("supplier at 0") << "supplier"
                                   << "Delta Trading"
                                   << "الرصيد"
                                   << "0 ج.م"
                                   << "#059669"
                                   << "966500000001"
                                   << "";
    // The signed amount is wrapped in U+202A and U+202C, the Unicode marks for a left-to-right
    // embedding and its end, so that the minus stays in front of the digits within right-to-left
    // text. An expected value without them would not compare equal, although it looks the same.
    QTest::newRow("supplier at -0.01") << "supplier"
                                       << "nile"
                                       << "الرصيد"
                                       << QChar(0x202A) + QStringLiteral("-0.01") + QChar(0x202C) +
                                              QStringLiteral(" ج.م")
                                       << "#059669"
                                       << "لا يوجد رقم"
                                       << "";
  }
  void cards() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, badge);
    QFETCH(QString, amount);
    QFETCH(QString, colour);
    QFETCH(QString, phone);
    QFETCH(QString, movement);
    open(kind);
    QQuickItem* card = cardOf(name);
    // On failure the message lists the names on the cards that were found, which helps to tell a
    // missing card from a name shown differently.
    QVERIFY2(card, qPrintable(shownNames().join(u',')));
    QCOMPARE(textOf("avatar", card), name.left(1).toUpper());
    QCOMPARE(textOf("badge", card), badge);
    QCOMPARE(textOf("balance", card), amount);
    QCOMPARE(named("balance", card)->property("color").value<QColor>().name(), colour);
    QCOMPARE(textOf("phone", card), phone);
    QCOMPARE(textOf("lastMovement", card), movement);
    // A name in Latin letters and the phone's digits stand on the reading side, beside the avatar, as Arabic does.
    const auto rightEdge = [card](QQuickItem* item) { return item->mapToItem(card, QPointF(item->width(), 0)).x(); };
    // effectiveHorizontalAlignment is the alignment after mirroring, where horizontalAlignment
    // would give the declared one. The edges are compared in the card's coordinates, since x
    // positions under different parents do not compare; for the phone it is its parent item's edge
    // that counts.
    QQuickItem* nameLabel = named("personName", card);
    QCOMPARE(nameLabel->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight));
    QCOMPARE(rightEdge(named("phone", card)->parentItem()), rightEdge(nameLabel));
    // The buttons depend on a phone text being there, not on its digits, so "ext." has them too.
    // Whether a number can be made of it shows on the tap, in the last row of reaching_data.
    const bool reachable = phone != u"لا يوجد رقم";
    QCOMPARE(named("callAction", card) != nullptr, reachable);
    QCOMPARE(named("whatsAppAction", card) != nullptr, reachable);
  }

  // Call and WhatsApp go to the platform's URL opening; a phone that makes no number and an opening that fails are
  // told by a snackbar.
  void reaching_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("snackbar");
    QTest::newRow("call") << "customer"
                          << "Owes"
                          << "callAction" << true << "tel:201001234567"
                          << "";
    QTest::newRow("WhatsApp") << "supplier"
                              << "Delta Trading"
                              << "whatsAppAction" << true << "https://wa.me/966500000001"
                              << "";
    // The launcher notes an address even when it refuses it, so a refused row expects both the URL
    // and the snackbar.
    QTest::newRow("call refused") << "customer"
                                  << "Owes"
                                  << "callAction" << false << "tel:201001234567"
                                  << "لا يمكن فتح الاتصال";
    QTest::newRow("WhatsApp refused") << "customer"
                                      << "Owes"
                                      << "whatsAppAction" << false << "https://wa.me/201001234567"
                                      << "لا يمكن فتح تطبيق واتساب";
    // The launcher would accept here, so the message comes from the phone itself: "ext." leaves no
    // digits, and no URL is tried.
    QTest::newRow("customer without a number") << "customer"
                                               << "salma"
                                               << "whatsAppAction" << true << ""
                                               << "لا يوجد رقم هاتف صالح لهذا العميل";
  }
  void reaching() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, action);
    QFETCH(bool, accepts);
    QFETCH(QString, opened);
    QFETCH(QString, snackbar);
    m_launcher.accepts = accepts;
    open(kind);
    click(named(action, cardOf(name)));
    QStringList urls;
    for (const QUrl& url : m_launcher.opened) urls << url.toString();
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{opened});
    // An expected snackbar is waited for, as it may come some time after the tap; its absence is
    // checked at once.
    if (snackbar.isEmpty())
      QVERIFY(!m_navigator->hasSnackbar());
    else
      QTRY_COMPARE(snackbarText(), snackbar);
    // The buttons lie on a card that opens the account when its avatar is tapped. Depth 1 shows
    // that the tap went to the button alone and the list is still on top.
    QCOMPARE(m_navigator->depth(), 1);
  }

  // The sheet marks the current order (none for an unknown one), a choice re-sorts the list and closes the sheet,
  // and the next opening marks the new choice.
  void sortSheet() {
    // An unknown order matches no row of the sheet, so the sheet has to open without a mark
    // instead of marking a default.
    m_people->setSupplierSortOption("bogus");
    open("supplier");
    click(named("sortButton"));
    waitForSheet();
    QVERIFY(allNamed("sortMark", topRoute()).isEmpty());
    // Takes down the sheet and the supplier list together. Depth 0 is awaited before the customer
    // list is pushed, so that topRoute() is then that list.
    m_navigator->popToRoot();
    QTRY_COMPARE(m_navigator->depth(), 0);
    open("customer");
    // Names sort by code unit: O (79) before c (99) before s (115).
    QCOMPARE(shownNames(), QStringList({"Owes", "credit", "salma"}));
    click(named("sortButton", topRoute()));
    waitForSheet();
    QCOMPARE(allNamed("sortMark", topRoute()).size(), 1);
    // The count above shows that there is a single mark, this line that it sits in the row of the
    // current order.
    QVERIFY(named("sortMark", named("sort_name", topRoute())));
    click(named("sort_balance_asc", topRoute()));
    // The sheet is a route of its own: depth 2 while it is open, 1 once the choice has closed it.
    // The ascending balances are then -200, 0.0005 and 500.
    QTRY_COMPARE(m_navigator->depth(), 1);
    QCOMPARE(m_people->customerSortOption(), QStringLiteral("balance_asc"));
    QTRY_COMPARE(shownNames(), QStringList({"credit", "salma", "Owes"}));
    click(named("sortButton", topRoute()));
    waitForSheet();
    QVERIFY(named("sortMark", named("sort_balance_asc", topRoute())));
    QVERIFY(!named("sortMark", named("sort_name", topRoute())));
  }

  // Blank names and "1,000" are refused and keep the sheet; a saved person has its phone composed with the dial code
  // (no trunk 0, blank stays blank) and its opening balance as typed; two quick taps add one.
  void addSheet_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("stored");
    // The leading 0 goes and the dial code comes before the rest: 01001112223 becomes 20 +
    // 1001112223. The row below expects an empty text, not a bare 20.
    QTest::newRow("customer with a local number") << "customer"
                                                  << "01001112223"
                                                  << "201001112223";
    QTest::newRow("supplier without a phone") << "supplier"
                                              << ""
                                              << "";
  }
  void addSheet() {
    QFETCH(QString, kind);
    QFETCH(QString, phone);
    QFETCH(QString, stored);
    // The kind is part of the name, so each row counts its own person even though the one from the
    // row before is still in the store.
    const QString name = QStringLiteral("جديد ") + kind;
    open(kind);
    click(named("addPerson", topRoute()));
    waitForSheet();
    fill("personName", "   ");
    click(named("savePerson", topRoute()));
    QTRY_COMPARE(textOf("personMessage", topRoute()), QStringLiteral("الاسم حقل مطلوب"));
    // The blanks at both ends must be gone from the stored name, since personsNamed compares it
    // exactly.
    fill("personName", " " + name + " ");
    fill("personPhone", phone);
    fill("openingBalance", "1,000");
    click(named("savePerson", topRoute()));
    // The message about the name may still stand when the click returns, so the wait is for a
    // different text, which must then not be empty. Depth 2 is the list with the sheet still open
    // over it.
    QTRY_VERIFY(textOf("personMessage", topRoute()) != u"الاسم حقل مطلوب");
    QVERIFY(!textOf("personMessage", topRoute()).isEmpty());
    QCOMPARE(m_navigator->depth(), 2);
    fill("openingBalance", "-20");
    // The first click may close the sheet and destroy the button. The QPointer turns null then, so
    // the second click is sent only to a button that still exists.
    const QPointer<QQuickItem> save = named("savePerson", topRoute());
    click(save);
    if (save) click(save);
    QTRY_COMPARE(m_navigator->depth(), 1);
    QTRY_COMPARE(personsNamed(name).size(), 1);
    const QJsonObject added = personsNamed(name).first();
    QCOMPARE(added.value("type").toString(), kind);
    QCOMPARE(added.value("phone").toString(), stored);
    QCOMPARE(added.value("opening_balance").toDouble(), -20.0);
    // The cached table can hold the person before the list does, so the card gets a wait of its
    // own.
    QTRY_VERIFY(cardOf(name));
  }

  // Adding follows the rights table: customers with "sales", suppliers with "purchases".
  void rights_data() {
    QTest::addColumn<QString>("permission");
    QTest::addColumn<bool>("customers");
    QTest::addColumn<bool>("suppliers");
    QTest::newRow("none") << "" << false << false;
    QTest::newRow("sales") << "sales" << true << false;
    QTest::newRow("purchases") << "purchases" << false << true;
  }
  void rights() {
    QFETCH(QString, permission);
    QFETCH(bool, customers);
    QFETCH(bool, suppliers);
    QJsonObject permissions;
    if (!permission.isEmpty()) permissions.insert(permission, true);
    // With the role of employee and an owner_id the rights table decides, and an empty table
    // allows neither kind. The profile that cleanup sets, with an id alone, may add both, which
    // addSheet depends on.
    m_account->setProfile({{"id", "me"}, {"role", "employee"}, {"owner_id", "boss"}, {"permissions", permissions}});
    open("customer");
    QCOMPARE(named("addPerson", topRoute()) != nullptr, customers);
    m_navigator->closeTopRoute();
    open("supplier");
    QCOMPARE(named("addPerson", topRoute()) != nullptr, suppliers);
  }

  // Privacy masks the total and every card's amount.
  void privacy() {
    m_settings->togglePrivacyMode(true);
    open("customer");
    QCOMPARE(named("totalStatistic", topRoute())->property("value").toString(), QStringLiteral("****"));
    // open() has waited for three cards here, so the loop cannot pass by finding none.
    for (QQuickItem* card : allNamed("personCard", topRoute()))
      QCOMPARE(textOf("balance", card), QStringLiteral("****"));
    // The count is not masked. It is read from the controller instead of written as 3, because
    // addSheet has added a customer by now.
    QCOMPARE(named("countStatistic", topRoute())->property("value").toString(),
             QString::number(m_people->customers().size()));
  }

  // A card opens the person's account screen.
  void opensTheAccount_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("screen");
    QTest::newRow("customer") << "customer"
                              << "Owes"
                              << "accountTabs";
    QTest::newRow("supplier") << "supplier"
                              << "nile"
                              << "supplierTabs";
  }
  void opensTheAccount() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, screen);
    open(kind);
    // The avatar is a spot on the card away from the call and WhatsApp buttons, which take their
    // own taps.
    click(named("avatar", cardOf(name)));
    QTRY_COMPARE(m_navigator->depth(), 2);
    QTRY_VERIFY(named(screen, topRoute()));
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictures() {
    QFETCH(bool, dark);
    // The light row finds just the few customers of the earlier tests and generates a shop; the
    // dark row then finds enough and uses the same one. The generator works on the database and
    // not through the controller, so fetchPeople has to load the result.
    if (m_people->customers().size() < 10) {
      generateStore(*db, StoreSize{.products = 30,
                                   .customers = 14,
                                   .suppliers = 8,
                                   .sales = 80,
                                   .purchases = 10,
                                   .linesPerPurchase = 3,
                                   .customerPayments = 20,
                                   .supplierPayments = 10,
                                   .months = 3});
      awaitTask(m_people->fetchPeople());
    }
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    setDark(dark);
    // Each kind gives three pictures, the list, the sort sheet and the add sheet, so the two looks
    // make 12 in all, with names such as customer_list_light.
    for (const QString& kind : {QStringLiteral("customer"), QStringLiteral("supplier")}) {
      open(kind);
      QTRY_VERIFY(allNamed("personCard", topRoute()).size() > 3);
      // The pointer is moved to the bottom left corner, so that no hover effect on a card gets
      // into the picture.
      QTest::mouseMove(m_window, QPoint(1, m_window->height() - 1));
      picture(QStringLiteral("%1_list_%2").arg(kind, look));
      click(named("sortButton", topRoute()));
      waitForSheet();
      picture(QStringLiteral("%1_sort_%2").arg(kind, look));
      // Closes just the sheet and leaves the list for the next click. popToRoot below takes both
      // down, so that the next kind starts from depth 0.
      m_navigator->closeTopRoute();
      click(named("addPerson", topRoute()));
      waitForSheet();
      picture(QStringLiteral("%1_add_%2").arg(kind, look));
      m_navigator->popToRoot();
      QTRY_COMPARE(m_navigator->depth(), 0);
    }
  }
};

QTEST_MAIN(PeopleListScreensTest)
#include "tst_people_list_screens.moc"
