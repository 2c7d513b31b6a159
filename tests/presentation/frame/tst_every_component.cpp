/*
 * Starts the program once in initTestCase() and then runs two data-driven tests against the root
 * window and engine that RootWindowFixture holds. The _data functions read the module's qmldir and
 * app.qmltypes as plain text and turn the names found into rows, so a newly listed component or
 * singleton is tested without an edit unless it has required properties. A component row goes from
 * requiredOf(), which builds the property values, to create(), which loads the QML and places it
 * in the window, then through one drawn frame and destruction. A singleton row reads the singleton
 * from a small inline QML object. Both end by checking the warnings the fixture gathered.
 */
#include <QFile>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "document_fixture.h"
#include "presentation/finance/income_form.h"
#include "presentation/inventory/categories/category_form.h"
#include "presentation/inventory/warehouses/warehouse_form.h"
#include "presentation/people/accounts/account_confirmation.h"
#include "presentation/people/accounts/customer_account_state.h"
#include "presentation/people/accounts/ledger_entry_form.h"
#include "presentation/people/accounts/person_edit_form.h"
#include "presentation/purchases/accounts/supplier_account_state.h"
#include "presentation/purchases/cart/purchase_sheet_state.h"
#include "presentation/purchases/register/purchases_view_state.h"
#include "presentation/sales/history/profit_sheet_state.h"
#include "presentation/sales/history/sale_confirmation.h"
#include "presentation/sales/history/sale_details_state.h"
#include "presentation/sales/quotations/quotation_create_view_state.h"
#include "presentation/sales/quotations/quotation_details_state.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "presentation/settings/backup/backup_settings_state.h"
#include "presentation/settings/display/display_preferences_state.h"
#include "presentation/settings/hub/settings_hub_state.h"
#include "presentation/updates/update_prompter.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"
#include "presentation/widgets/periods/period_picker_state.h"
#include "presentation/widgets/tools/floating_calculator_state.h"
#include "print_doubles.h"
#include "root_window_fixture.h"
#include "services/backend/supabase_service.h"
#include "services/backup/restore_progress.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/layout/text_block.h"
#include "services/printing/bluetooth_printer_service.h"
#include "services/printing/receipt_preview.h"
#include "startup/application_startup.h"

// Every screen, dialog, sheet and widget of the application's QML module, found in the module's qmldir and type
// information, is created once over the root window of a program started as the real one starts (its services,
// without a backend configuration) and must come up without an error or a warning; every singleton resolves. A
// component that a missing module, a wrong import or a broken binding keeps from loading fails here by name.
class EveryComponentTest : public QObject {
  Q_OBJECT

 private:
  // Members are destroyed in reverse order, so the temporary folder declared first is removed only
  // after the root window and its engine have gone.
  QTemporaryDir m_home;
  RootWindowFixture m_root;
  // Handed out by address, like the two doubles below, to the services that receipt() and
  // requiredOf() make; as members of the test object they outlive the objects made for a single
  // row.
  FixedDocumentSettings m_settings;
  DialogDoublePrinterAccess m_printers;
  FolderPickerDoubleSharing m_sharing;

  // A file that cannot be opened gives an empty string and no failure of its own. The callers then
  // simply find no matches, and the checks in the _data functions are what report it.
  static QString moduleFile(const QString& name) {
    QFile file(QStringLiteral(ZELMORA_QML_MODULE_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // The module's components by name (the root window, which the fixture opened, left out) with their files.
  static QList<std::pair<QString, QString>> components() {
    QList<std::pair<QString, QString>> found;
    // The second word must consist of digits and dots, so a line that starts with "singleton" does
    // not match and is left to singletons(). For example, "ConfirmDialog 1.0
    // dialogs/ConfirmDialog.qml" gives the pair ConfirmDialog and dialogs/ConfirmDialog.qml.
    // MultilineOption lets ^ and $ match at each line instead of only at the ends of the whole
    // text.
    static const QRegularExpression entry(QStringLiteral("^(\\w+) [\\d.]+ (\\S+\\.qml)$"),
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(moduleFile("qmldir")); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      if (match.captured(1) != QLatin1String("Main")) found.append({match.captured(1), match.captured(2)});
    }
    return found;
  }

  // The singletons: those written in QML (qmldir) and those registered from C++ (type information).
  static QStringList singletons() {
    QStringList names;
    static const QRegularExpression qmlSingleton(QStringLiteral("^singleton (\\w+) "),
                                                 QRegularExpression::MultilineOption);
    for (auto it = qmlSingleton.globalMatch(moduleFile("qmldir")); it.hasNext();) names << it.next().captured(1);
    // Captures the name from a type's first export, so exports: ["Zelmora/Navigator 1.0"] gives
    // Navigator.
    static const QRegularExpression exported(QStringLiteral("exports: \\[\"Zelmora/(\\w+) "));
    // Each piece after a split holds the description of one type, so the export name and the
    // isSingleton flag tested below belong together. Searched as one text, a flag could be
    // credited to a neighbouring type.
    for (const QString& type : moduleFile("app.qmltypes").split(QStringLiteral("Component {"))) {
      const QRegularExpressionMatch match = exported.match(type);
      if (match.hasMatch() && type.contains(QLatin1String("isSingleton: true"))) names << match.captured(1);
    }
    return names;
  }

  // Renders a one-line PDF on a roll page. The font is fetched through a task, so the call waits
  // for it before the section can be laid out.
  QByteArray receipt() const {
    PdfService documents(nullptr, &m_settings, nullptr);
    const DocumentFont bold = awaitTask(documents.getBoldFont());
    DocumentSection section{PageFormat::roll(80)};
    section.body = {std::make_shared<TextBlock>("سوبر ماركت النور", TextStyle{bold, 14})};
    return DocumentRenderer::render({"receipt", {section}});
  }

  // What a component needs from whoever shows it: its required properties.
  QVariantMap requiredOf(const QString& name, QObject* owner) {
    // Maps a component name to the values create() sets at creation. A component that gains a
    // required property needs an entry here, or its creation fails. Objects made for a row take
    // `owner` as parent and are deleted with it, so nothing here is freed by hand.
    const QVariantList tabs{QVariantMap{{"title", "الرئيسية"}, {"icon", "home"}},
                            QVariantMap{{"title", "المبيعات"}, {"icon", "point_of_sale"}}};
    if (name == "ReportPreviewView") return {{"pdfBytes", receipt()}, {"title", "تقرير المبيعات"}};
    if (name == "RemoveOperationDialog") return {{"question", "حذف العملية؟"}};
    // The prompter is not made for the row but looked up among the running services, so this entry
    // depends on startServices() having run in initTestCase().
    if (name == "UpdatePromptDialog")
      return {{"prompter", QVariant::fromValue(ServiceLocator::find<UpdatePrompter>())},
              {"mandatory", false},
              {"title", "تحديث جديد"},
              {"versionChip", "1.2.0"},
              {"releaseNotes", "تحسينات"},
              {"downloadUrl", "https://zelmora.example/download"}};
    if (name == "ReceiptPreviewDialog") {
      auto* service = new BluetoothPrinterService(&m_settings, &m_printers, &m_sharing, nullptr, owner);
      // Rendered once and used twice, so the preview's document and its page images come from the
      // same bytes.
      const QByteArray pdf = receipt();
      return {{"preview", QVariant::fromValue(
                              new ReceiptPreview(service, pdf, BluetoothPrinterService::renderPages(pdf), owner))}};
    }
    if (name == "RestoreProgressDialog") return {{"progress", QVariant::fromValue(new RestoreProgress(owner))}};
    if (name == "SuccessDialog" || name == "ConfirmDialog") return {{"title", "تم"}, {"message", "تم الحفظ"}};
    if (name == "ProductConfirmationDialog") return {{"message", "إضافة المنتج؟"}};
    if (name == "Snackbar")
      return {{"title", "تم"},   {"message", "تم الحفظ"}, {"accent", QColor(Qt::darkGreen)},
              {"icon", "check"}, {"tinted", false},       {"atBottom", true}};
    if (name == "NotificationBell") return {{"badge", "3"}};
    if (name == "NavigationBar") return {{"tabs", tabs}, {"currentIndex", 0}};
    if (name == "NavigationRail")
      return {{"tabs", tabs}, {"currentIndex", 0}, {"extended", true}, {"unreadBadge", "3"}};
    if (name == "LogoutDialog") return {{"pendingCount", 2}, {"pendingText", "عمليتان"}};
    // The one component that needs another as a value: create() is called again for a ShimmerArea,
    // this time with an owner, so the area is in the window too and lives until the row's `given`
    // is destroyed.
    if (name == "ShimmerBox") return {{"area", QVariant::fromValue(create("ShimmerArea", {}, owner))}};
    if (name == "CurrencyPickerSheet") return {{"hub", QVariant::fromValue(new SettingsHubState(owner))}};
    if (name == "LayoutModeDialog" || name == "FooterDialog" || name == "PaperSizeDialog" || name == "PrinterDialog")
      return {{"prefs", QVariant::fromValue(new DisplayPreferencesState(owner))}};
    // The numbers have to agree with each other: 10 lies between 1 and 1000 and is reached from
    // the minimum in steps of 1.
    if (name == "StepperSheet")
      return {{"heading", "تنبيه المخزون المنخفض"},
              {"explanation", "اختر الكمية"},
              {"minimum", 1},
              {"maximum", 1000},
              {"step", 1},
              {"decimals", 0},
              {"value", 10},
              {"prefs", QVariant::fromValue(new DisplayPreferencesState(owner))},
              {"saveMethod", "saveLowStockThreshold"}};
    if (name == "BiometricNoticeDialog") return {{"google", false}};
    // Null stands in for collaborators here and in many entries below. The test only creates,
    // draws and destroys a component and triggers no action on it.
    if (name == "PartialReturnDialog")
      return {{"form",
               QVariant::fromValue(new PartialReturnDialogState({}, std::nullopt, "ج.م", nullptr, nullptr, owner))}};
    if (name == "PurchaseSheet") return {{"accountKey", ""}};
    if (name == "VaultIncomeSheet") return {{"form", QVariant::fromValue(new IncomeForm(nullptr, nullptr, owner))}};
    if (name == "CategorySheet")
      return {{"form", QVariant::fromValue(new CategoryForm(nullptr, nullptr, "product", std::nullopt, owner))}};
    if (name == "WarehouseSheet")
      return {{"form", QVariant::fromValue(new WarehouseForm(nullptr, nullptr, {{"isActive", true}}, owner))}};
    if (name == "PurchaseQuantityDialog")
      return {{"sheet", QVariant::fromValue(new PurchaseSheetState(owner))}, {"productId", ""}};
    // Nothing here adds a line to the new sheet, so index 0 comes with its own title and value for
    // the dialog to show.
    if (name == "PurchaseEditDialog")
      return {{"sheet", QVariant::fromValue(new PurchaseSheetState(owner))},
              {"index", 0},
              {"field", "cost"},
              {"title", "سعر التكلفة"},
              {"value", "5"}};
    if (name == "PostPurchaseDialog") return {{"accountKey", ""}, {"purchase", QVariantMap{{"id", "a1b2c3d4e5"}}}};
    if (name == "SupplierChooserSheet") return {{"registerView", QVariant::fromValue(new PurchasesViewState(owner))}};
    if (name == "SupplierDetailsView") return {{"supplier", QVariantMap{{"name", "شركة النيل"}}}};
    // Date, amount and item count are passed as finished text, and an empty discount is among the
    // values the card must accept.
    if (name == "InvoiceCard")
      return {{"invoiceId", "s-1"},   {"title", "فاتورة مبيعات #12"},
              {"date", "2026/03/08"}, {"amount", "100 ج.م"},
              {"discount", ""},       {"person", "عميل عام"},
              {"badge", "نقداً"},      {"items", "3 أصناف"},
              {"accent", "#10B981"},  {"icon", "\ue8b0"},
              {"cancelled", false},   {"deletable", true}};
    if (name == "SaleProductCard" || name == "SaleProductRow")
      return {{"index", 0},         {"name", "أرز الضحى 250 جم"}, {"category", "مواد غذائية"}, {"priceText", "193.61"},
              {"stockText", "309"}, {"outOfStock", false},        {"lowStock", false},         {"blocked", false}};
    if (name == "StatCard")
      return {{"title", "مبيعات آجلة"}, {"icon", "\ue8b5"}, {"colour", QColor(0x8B, 0x5C, 0xF6)}, {"value", "103 ج.م"}};
    if (name == "PersonCard") return {{"person", QVariantMap{{"name", "شركة النيل"}, {"type", "supplier"}}}};
    if (name == "CustomerInvoicePickerSheet")
      return {{"account", QVariant::fromValue(new CustomerAccountState(owner))}};
    if (name == "SupplierActionsSheet" || name == "InvoicePickerSheet")
      return {{"account", QVariant::fromValue(new SupplierAccountState(owner))}};
    if (name == "PersonConfirmDialog")
      return {{"confirmation", QVariant::fromValue(new AccountConfirmation(
                                   {"حذف المورد", "هل أنت متأكد؟", "حذف نهائياً", "تراجع", "\ue92b"}, {}, owner))}};
    if (name == "PersonEditSheet")
      return {{"form", QVariant::fromValue(new PersonEditForm(PersonEditForm::supplier(), nullptr, nullptr, owner))}};
    if (name == "LedgerEntryDialog")
      return {{"form", QVariant::fromValue(new LedgerEntryForm(LedgerEntryForm::Holder::Supplier, "payment", nullptr,
                                                               nullptr, owner))}};
    if (name == "SaleDetailsSheet")
      return {{"details", QVariant::fromValue(new SaleDetailsState({}, "سامي", nullptr, nullptr, nullptr, owner))}};
    if (name == "ProfitSheet")
      return {{"sheetState", QVariant::fromValue(new ProfitSheetState({}, nullptr, nullptr, owner))}};
    if (name == "SaleConfirmationDialog")
      return {{"confirmation",
               QVariant::fromValue(new SaleConfirmation(
                   {.title = "تأكيد الحذف", .message = "حذف الفاتورة؟", .confirmText = "حذف", .colour = "#EF4444"}, {},
                   owner))}};
    if (name == "QuotationCartSheet")
      return {{"createState", QVariant::fromValue(new QuotationCreateViewState(QuotationScreenServices{}, owner))}};
    if (name == "QuotationPriceDialog")
      return {{"createState", QVariant::fromValue(new QuotationCreateViewState(QuotationScreenServices{}, owner))},
              {"row", 0}};
    if (name == "QuotationDetailsSheet")
      return {{"details", QVariant::fromValue(new QuotationDetailsState({}, {}, owner))},
              {"quotations", QVariant::fromValue(new QuotationsViewState(QuotationScreenServices{}, owner))}};
    if (name == "FloatingCalculator") return {{"calculator", QVariant::fromValue(new FloatingCalculatorState(owner))}};
    if (name == "PeriodFilterBar") return {{"bar", QVariant::fromValue(new PeriodFilterBarState(owner))}};
    if (name == "YearStepper" || name == "MonthGridChoice")
      return {{"picker", QVariant::fromValue(new PeriodPickerState(owner))}};
    if (name == "RestoreConfirmDialog") return {{"backup", QVariant::fromValue(new BackupSettingsState(owner))}};
    // An empty map suits components without required properties, which therefore need no entry
    // above.
    return {};
  }

  // The component made over the root window; `owner` (may be null) takes it.
  QObject* create(const QString& name, const QVariantMap& properties, QObject* owner) {
    for (const auto& [component, file] : components()) {
      if (component != name) continue;
      // The path from qmldir is relative to the module's resource root: dialogs/ConfirmDialog.qml
      // becomes qrc:/Zelmora/dialogs/ConfirmDialog.qml. The component is thus loaded from the
      // resources, while the list of names was read from the module folder on disk.
      QQmlComponent type(&m_root.engine(), QUrl(QStringLiteral("qrc:/Zelmora/") + file));
      // The values go in as part of creation because required properties must be set by then;
      // setting them on the finished object would be too late.
      QObject* object = type.createWithInitialProperties(properties);
      if (!object) {
        // qFail() records the failure with the QML error text but does not leave the function,
        // hence the explicit return. The QFAIL macro contains a plain return, which does not fit a
        // function that returns a pointer.
        QTest::qFail(qPrintable(name + ": " + type.errorString()), __FILE__, __LINE__);
        return nullptr;
      }
      if (owner) object->setParent(owner);
      // An item is drawn only once it has a parent item in a window. This is a visual parent and
      // does not take ownership, so the caller still has to delete the object. An object that is
      // not a QQuickItem is left as it is.
      if (auto* item = qobject_cast<QQuickItem*>(object)) item->setParentItem(m_root.window()->contentItem());
      return object;
    }
    // The name is not in qmldir. No failure is recorded here, so the caller has to check for null.
    return nullptr;
  }

 private slots:
  void initTestCase() {
    // The program's own start, on folders of its own and without a backend configuration.
    QVERIFY(m_home.isValid());
    // Set before the services start, so that whatever reads these variables from then on gets a
    // path inside the temporary folder, such as HOME under m_home for HOME.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      qputenv(variable, m_home.filePath(variable).toUtf8());
    QDir::setCurrent(m_home.path());
    // Waited for to the end before startServices(), and the window is opened only after both. If a
    // check in this function fails, Qt Test runs none of the test rows.
    awaitTask(SupabaseService::init());
    startServices();
    QVERIFY(m_root.open());
    // Checked apart from the rows, so that a warning from opening the window is reported as the
    // window's own and not against a component.
    QVERIFY2(m_root.takeWarnings().isEmpty(), "the root window warned");
  }

  // A warning of QML code names its file; the engine reports the others to the fixture.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):"))); }

  void componentComesUpWithoutWarnings_data() {
    QTest::addColumn<QString>("name");
    const QList<std::pair<QString, QString>> found = components();
    // An unreadable qmldir gives an empty list, which this turns into a clear message. The limit
    // is strict: 41 names pass and 40 do not.
    QVERIFY2(found.size() > 40, "the module's qmldir was not found");
    // The component's name is also the row's tag, so it appears in the failure output and can be
    // used on the command line to run that row alone.
    for (const auto& [name, file] : found) QTest::newRow(qPrintable(name)) << name;
  }
  void componentComesUpWithoutWarnings() {
    QFETCH(QString, name);
    // Declared before `object` on purpose: when a failed QVERIFY returns early, locals are
    // destroyed in reverse order, so the component still goes before the objects its bindings
    // read.
    QObject given;
    // No owner is passed, so the component has no QObject parent and the unique_ptr is the one
    // that deletes it.
    std::unique_ptr<QObject> object(create(name, requiredOf(name, &given), nullptr));
    QVERIFY(object);
    // Polish, bindings and a frame, drawn at once; then the component goes before what it was given.
    QVERIFY(!m_root.window()->grabWindow().isNull());
    object.reset();
    // The test function does not return to the event loop between these steps, so objects
    // scheduled with deleteLater() are deleted here, while `given` still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Read after the destruction, so warnings from creation, the drawn frame and the teardown all
    // count against this row.
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }

  void singletonResolves_data() {
    QTest::addColumn<QString>("name");
    const QStringList found = singletons();
    // Two names that must be present guard against an unreadable or changed module file; on
    // failure the message lists what was found.
    QVERIFY2(found.contains("Navigator") && found.contains("AppTheme"), qPrintable(found.join(' ')));
    for (const QString& name : found) QTest::newRow(qPrintable(name)) << name;
  }
  void singletonResolves() {
    QFETCH(QString, name);
    QQmlComponent reader(&m_root.engine());
    // A singleton is reached by name through an import, so a small object is written around it.
    // For AppTheme the binding becomes "instance: AppTheme", and evaluating it makes the engine
    // provide the singleton. The URL is only the address given to the inline text; its qrc: prefix
    // lets warnings from it match the pattern set in init().
    reader.setData(QStringLiteral("import QtQml\nimport Zelmora\nQtObject { readonly property var instance: %1 }")
                       .arg(name)
                       .toUtf8(),
                   QUrl(QStringLiteral("qrc:/singleton_reader.qml")));
    std::unique_ptr<QObject> object(reader.create());
    QVERIFY2(object, qPrintable(reader.errorString()));
    // The reader can be created even when the name does not resolve, since that shows only when
    // the binding runs. The property then holds no object and the cast gives null.
    QVERIFY(object->property("instance").value<QObject*>());
    const QStringList warnings = m_root.takeWarnings();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
  }
};

// Makes one test object for the whole run, which is why the rows share the window and services set
// up in initTestCase(). The moc output is included below because the Q_OBJECT class is defined in
// a source file and not in a header.
QTEST_MAIN(EveryComponentTest)
#include "tst_every_component.moc"
