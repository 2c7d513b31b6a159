/*
 * Turns sale, purchase, voucher and report records into PDF documents. A typical call gathers the
 * settings, fonts, branding and currency through loadResources, hands them with the records to a
 * layout class, then lets save render the Document to bytes, which are either returned or pushed
 * to the preview screen. Font and logo caches are shared between documents and hold successful
 * loads only. Any co_await may outlast the service, so methods that use members or loaded
 * resources afterwards keep a QPointer to themselves and stop when it has become null. A font that
 * cannot be loaded ends the document with an exception, while a missing logo only leaves its place
 * empty.
 */
#include "services/documents/pdf_service.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRawFont>
#include <QStandardPaths>
#include <QtConcurrent>
#include <chrono>

#include "core/errors.h"
#include "core/logging.h"
#include "core/screen_presenter.h"
#include "core/service_locator.h"
#include "platform/application_fonts.h"
#include "services/auth/auth_service.h"
#include "services/documents/blocks/pdf_text.h"
#include "services/documents/invoices/purchase_document_layout.h"
#include "services/documents/invoices/sale_document_layout.h"
#include "services/documents/layout/document_renderer.h"
#include "services/documents/reports/account_statement_report.h"
#include "services/documents/reports/analytics_report.h"
#include "services/documents/reports/balances_report.h"
#include "services/documents/reports/daily_summary_report.h"
#include "services/documents/reports/detailed_invoices_report.h"
#include "services/documents/reports/expenses_report.h"
#include "services/documents/reports/item_movements_report.h"
#include "services/documents/reports/stock_count_report.h"
#include "services/documents/reports/stock_transfers_report.h"
#include "services/documents/reports/supplier_profit_report.h"
#include "services/documents/reports/vault_report.h"
#include "services/repository/local_repository.h"
#include "services/rules/unit_formatter.h"

namespace {
// A logo server that does not answer must not hold a document up for long.
constexpr auto kLogoTimeout = std::chrono::seconds(10);

// The fallback stands in for a missing or null value only: a shop name stored as an empty string
// comes back empty. A value that is not a string goes through QVariant, so the number 300 becomes
// "300", while an object or array gives an empty string.
QString profileText(const QJsonObject& profile, const QString& key, const QString& fallback) {
  const QJsonValue value = profile.value(key);
  if (value.isUndefined() || value.isNull()) return fallback;
  return value.isString() ? value.toString() : value.toVariant().toString();
}

// A registration number prints only when its switch is the boolean true and the number is not blank.
QString switchedNumber(const QJsonObject& profile, const QString& switchKey, const QString& numberKey) {
  // Trimming comes before the emptiness test, so a number made only of spaces counts as not filled
  // in.
  const QString number = profileText(profile, numberKey, QString()).trimmed();
  // The comparison is with a JSON boolean, so a switch stored as 1 or as the string "true" leaves
  // the number off the document. An absent switch does the same.
  if (profile.value(switchKey) != QJsonValue(true) || number.isEmpty()) return QString();
  return fixArabic(number);
}
}  // namespace

// The settings source and the presenter are kept as plain pointers and not owned, so they must
// stay alive as long as the service uses them; the auth service is watched by a QPointer and may
// go earlier. The network manager is a child of this object and is destroyed with it.
PdfService::PdfService(AuthService* auth, const DocumentSettingsSource* settings, ScreenPresenter* presenter,
                       QObject* parent)
    : QObject(parent),
      m_auth(auth),
      m_settings(settings),
      m_presenter(presenter),
      m_network(new QNetworkAccessManager(this)) {}

PdfService::~PdfService() = default;

// The source is asked again on each call and nothing is kept, so a changed setting takes effect
// with the next document.
DocumentSettings PdfService::settings() const {
  return m_settings ? m_settings->documentSettings() : DocumentSettings{};
}

// The path is taken by value so that the coroutine owns its copy. The body has no co_await, so a
// font is loaded in one go on the calling thread.
QCoro::Task<DocumentFont> PdfService::getFont(QString path) {
  if (const auto cached = m_fonts.constFind(path); cached != m_fonts.constEnd()) co_return *cached;
  QFile file(path);
  QString error;
  if (!file.open(QIODevice::ReadOnly)) {
    error = file.errorString();
  } else {
    // The face is opened from the bytes only to check that they are a font and to read its style
    // name; 12 is the pixel size QRawFont asks for and does not end up in the DocumentFont.
    const QRawFont face(file.readAll(), 12);
    const QStringList families = registerApplicationFont(path);
    // Both checks must pass before anything is cached: the registration must yield a family name,
    // and the raw face must be valid. Otherwise control falls to the error below, and a later call
    // tries the path again.
    if (!families.isEmpty() && face.isValid()) {
      const DocumentFont font{families.first(), face.styleName()};
      m_fonts.insert(path, font);
      co_return font;
    }
    error = QStringLiteral("not a TrueType font");
  }
  qCWarning(lcDocuments()).noquote() << "[PdfService]"
                                     << "Error loading font " + path + ": " + error;
  // The log line above carries the full path and the cause; the thrown message names only the
  // file.
  throw AppError(QStringLiteral("تعذر تحميل خط المستند: %1").arg(QFileInfo(path).fileName()));
}

QCoro::Task<DocumentFont> PdfService::getBoldFont() {
  return getFont(kBoldFontPath);
}

// With bold documents switched on, this and getCairoMedium ask for the same path as getBoldFont,
// so all three share one cache entry.
QCoro::Task<DocumentFont> PdfService::getRegularFont() {
  return getFont(settings().pdfBoldFont ? kBoldFontPath : kRegularFontPath);
}

QCoro::Task<DocumentFont> PdfService::getCairoMedium() {
  return getFont(settings().pdfBoldFont ? kBoldFontPath : kMediumFontPath);
}

// loadResources does not fetch this font; code that needs icons has to ask for it itself.
QCoro::Task<DocumentFont> PdfService::getIconFont() {
  return getFont(kIconFontPath);
}

// The texts are filled in before the logo is awaited, so they are complete whatever happens to the
// picture. Without an auth service the profile is an empty object, and every field takes its
// fallback.
QCoro::Task<Branding> PdfService::getBrandingData() {
  const QJsonObject profile = m_auth ? m_auth->profile() : QJsonObject();
  Branding branding;
  branding.shopName = fixArabic(profileText(profile, QStringLiteral("shop_name"), QStringLiteral("Zelmora Lite")));
  branding.address = fixArabic(profileText(profile, QStringLiteral("address"), QString()));
  branding.phone = fixArabic(profileText(profile, QStringLiteral("phone"), QString()));
  branding.taxNumber = switchedNumber(profile, QStringLiteral("tax_enabled"), QStringLiteral("tax_number"));
  branding.crNumber = switchedNumber(profile, QStringLiteral("cr_enabled"), QStringLiteral("cr_number"));
  const QString logo = profileText(profile, QStringLiteral("logo_url"), QString());
  if (!logo.isEmpty()) {
    QPointer<PdfService> self(this);
    QImage image = co_await loadLogo(logo);
    // The logo may have taken seconds to download; if the service went away meanwhile, the
    // branding is returned with its texts and no logo.
    if (!self) co_return branding;
    branding.logo = std::move(image);
  }
  co_return branding;
}

// The folder is only named here, not created. While it does not exist, isInLogoFolder refuses
// every path.
QString PdfService::logoFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logos"));
}

namespace {
// A logo is a small picture at the head of a page; anything larger is not one, and would hold the document up.
constexpr qint64 kMaxLogoBytes = 2 * 1024 * 1024;

// Only picture formats are decoded, whatever the address or the server says the bytes are.
QImage logoImage(const QByteArray& bytes, QString& error) {
  // The buffer is declared before the reader because the reader works on it through a pointer and
  // must be destroyed first.
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  static const QList<QByteArray> kFormats{"png", "jpeg", "jpg", "gif", "bmp", "webp"};
  // With no format set, the reader detects it from the content. Empty bytes give no format and are
  // refused here too, so an empty file or reply ends as "not a picture".
  if (!kFormats.contains(reader.format())) {
    error = QStringLiteral("not a picture");
    return {};
  }
  // A recognised format can still hold damaged data; read then gives a null image, and the error
  // text reaches the caller through the reference.
  const QImage image = reader.read();
  if (image.isNull()) error = QStringLiteral("not a readable image");
  return image;
}

// A logo read from the disk lies in the program's own logo folder; a profile cannot make it read any other file.
bool isInLogoFolder(const QString& location) {
  // Canonical paths have links and ".." resolved, so a link inside the folder is judged by the
  // file it points to. They are empty for paths that do not exist, hence the test that the folder
  // is not empty.
  const QString folder = QFileInfo(PdfService::logoFolder()).canonicalFilePath();
  const QString file = QFileInfo(location).canonicalFilePath();
  // The added slash makes the match end at a folder boundary: with the folder /data/logos, the
  // file /data/logos/a.png passes and /data/logos2/a.png does not.
  return !folder.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}
}  // namespace

// Yields a null image when no logo can be had and does not throw for it; the reason goes to the
// log. Only downloaded logos are cached, so a picture replaced in the logo folder shows in the
// next document.
QCoro::Task<QImage> PdfService::loadLogo(QString location) {
  const bool remote = location.startsWith(QLatin1String("http://")) || location.startsWith(QLatin1String("https://"));
  if (remote && m_logos.contains(location)) co_return m_logos.value(location);
  QString error;
  QByteArray bytes;
  if (remote) {
    QNetworkRequest request{QUrl(location)};
    // The 10 seconds become 10000 milliseconds. Qt applies this limit to a transfer that stands
    // still, so a slow download that keeps moving may take longer in total.
    request.setTransferTimeout(int(std::chrono::milliseconds(kLogoTimeout).count()));
    QPointer<PdfService> self(this);
    QNetworkReply* pending = m_network->get(request);
    // Stops an oversized download while it is running instead of after it has filled memory. The
    // abort sets an error on the reply, so it ends in the first branch below. The reply is also
    // the connection's context, so the connection goes when the reply does.
    connect(pending, &QNetworkReply::downloadProgress, pending, [pending](qint64 received, qint64) {
      if (received > kMaxLogoBytes) pending->abort();
    });
    // The caller of get has to delete the reply; the unique_ptr does so on every way out of this
    // block.
    std::unique_ptr<QNetworkReply> reply(co_await pending);
    // The logo cache belongs to the service, so nothing below may run once it has gone.
    if (!self) co_return QImage();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // The order goes from the most telling cause to the least: transfer errors, then a status such
    // as 204 that is no error to Qt but brings no picture, then the declared type. A missing type
    // is let through, and image/svg+xml passes as well; logoImage then decides by the bytes.
    if (reply->error() != QNetworkReply::NoError)
      error = reply->errorString();
    else if (status != 200)
      error = QStringLiteral("HTTP status %1").arg(status);
    else if (!type.isEmpty() && !type.startsWith(QLatin1String("image/")))
      error = QStringLiteral("served as ") + type;
    else
      bytes = reply->readAll();
    // Measures what was really read, without relying on progress signals. Bytes are filled only
    // when no check above failed, so this cannot replace an earlier error.
    if (bytes.size() > kMaxLogoBytes) error = QStringLiteral("larger than %1 bytes").arg(kMaxLogoBytes);
  } else {
    QFile file(location);
    // A file that is simply not there gives no logo and no warning. This also has to come before
    // the folder check, which would report a missing file as lying outside.
    if (!file.exists()) co_return QImage();
    // Place and size are checked before the file is opened, so a refused file is not read at all.
    if (!isInLogoFolder(location))
      error = QStringLiteral("outside the logo folder");
    else if (file.size() > kMaxLogoBytes)
      error = QStringLiteral("larger than %1 bytes").arg(kMaxLogoBytes);
    else if (file.open(QIODevice::ReadOnly))
      bytes = file.readAll();
    else
      error = file.errorString();
  }
  if (error.isEmpty()) {
    QImage image = logoImage(bytes, error);
    if (!image.isNull()) {
      // Only a decoded picture is stored, so a failed download is tried again with the next
      // document.
      if (remote) m_logos.insert(location, image);
      co_return image;
    }
  }
  qCWarning(lcDocuments()).noquote() << "[PdfService]"
                                     << "Error loading the store logo: " + error;
  // Usually a null image. For an address, another call may have stored the logo while this one was
  // waiting, and that one is then used.
  co_return m_logos.value(location);
}

namespace {
// Outside the coroutine.
// GCC 12: capture made in a plain function.
QFuture<QByteArray> renderOnWorker(Document document) {
  // The document is moved into the task, which keeps it alive on the worker thread even after the
  // caller's frame has ended.
  return QtConcurrent::run([document = std::move(document)] { return DocumentRenderer::render(document); });
}
}  // namespace

// Static and free of members, so rendering can finish after the service has gone; callers that go
// on to use the service check for that themselves.
QCoro::Task<QByteArray> PdfService::save(Document document) {
  co_return co_await renderOnWorker(std::move(document));
}

QCoro::Task<void> PdfService::previewPdf(Document document, QString title) {
  QPointer<PdfService> self(this);
  const QByteArray bytes = co_await save(std::move(document));
  // Without a presenter, or with the service gone, the rendered bytes are dropped and the task
  // still completes normally.
  if (!self || !m_presenter) co_return;
  m_presenter->push(QStringLiteral("ReportPreviewView"),
                    {{QStringLiteral("pdfBytes"), bytes}, {QStringLiteral("title"), title}});
}

// The fallback applies only while no source is set; whatever a source returns is passed on
// unchanged.
QString PdfService::currencySymbol() const {
  return m_currency ? m_currency() : QStringLiteral("ج.م");
}

// Each step checks that the service still exists before using it again, and returns what has been
// gathered so far if not. Such a result is incomplete, so a caller must test its own guard before
// laying anything out.
QCoro::Task<DocumentResources> PdfService::loadResources() {
  QPointer<PdfService> self(this);
  DocumentResources resources;
  // Taken first, before anything can suspend, so the layout works with one copy of the settings
  // even if they change during a logo download. The currency is read last, after the wait.
  resources.settings = settings();
  resources.regular = co_await getRegularFont();
  if (!self) co_return resources;
  resources.bold = co_await getBoldFont();
  if (!self) co_return resources;
  resources.roll = co_await getCairoMedium();
  if (!self) co_return resources;
  resources.branding = co_await getBrandingData();
  if (!self) co_return resources;
  resources.currencySymbol = currencySymbol();
  co_return resources;
}

// The lookup is filled through a reference, so the caller must keep it alive and await this task
// before using it. The lines come by value because they are read across several awaits.
QCoro::Task<> PdfService::findLineProducts(ProductLookup& products,
                                           QList<std::pair<std::optional<QString>, QString>> lines) {
  LocalRepository* repository = ServiceLocator::findIfRegistered<LocalRepository>();
  // Without a local store the lookup stays as it was, and the document is laid out without product
  // details.
  if (!repository) co_return;
  QPointer<LocalRepository> guard(repository);
  for (const auto& [id, name] : lines) {
    // GCC 12: the look-up's key named before the await.
    std::optional<ProductModel> product;
    // The id wins over the name: a line with an id that finds nothing is not tried again by name.
    // A line with neither is skipped.
    if (id && !id->isEmpty()) {
      const QString key = *id;
      product = co_await repository->getProduct(key);
    } else if (!name.trimmed().isEmpty()) {
      // Trimming serves only the blank test; the search uses the name exactly as the line has it,
      // outer spaces included.
      const QString key = name;
      product = co_await repository->getProductByName(key);
    }
    // The guard watches the repository and not the service, because the loop uses only the
    // repository after each await.
    if (!guard) co_return;
    if (product) products.add(*product);
  }
}

namespace {
// Gives one pair per line in the same order, repeats included, so a product sold on two lines is
// looked up twice.
QList<std::pair<std::optional<QString>, QString>> productsOf(const QList<SaleItemModel>& lines) {
  QList<std::pair<std::optional<QString>, QString>> named;
  for (const SaleItemModel& line : lines) named.append({line.productId, line.productName});
  return named;
}
}  // namespace

QCoro::Task<void> PdfService::generateSaleInvoice(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                  SaleModel sale, std::optional<double> previousBalance) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  ProductLookup products;
  // GCC 12: the list named before the await.
  const auto named = productsOf(lines);
  co_await findLineProducts(products, named);
  if (!self) co_return;
  // The formatter is given the address of the lookup, so the lookup has to be filled by now and
  // stay in this frame while the formatter is in use.
  const UnitFormatter units(&products);
  Document document = SaleDocumentLayout(std::move(resources), units)
                          .invoice({std::move(customer), std::move(lines), previousBalance, sale});
  // Copied out beforehand because the document is moved in the same call that takes the title, and
  // the order in which arguments are evaluated is not fixed.
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

// Nothing here marks the record as a quotation: it must already carry the flags the layout goes
// by. The empty balance keeps balance rows off.
QCoro::Task<void> PdfService::generateQuotationPdf(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                   SaleModel quotation) {
  return generateSaleInvoice(std::move(customer), std::move(lines), std::move(quotation), std::nullopt);
}

// The balance comes before the sale here, the other way round from generateSaleInvoice. Empty
// bytes mean that the service went away before the receipt was laid out.
QCoro::Task<QByteArray> PdfService::generateThermalSaleReceipt(std::optional<PersonModel> customer,
                                                               QList<SaleItemModel> lines,
                                                               std::optional<double> previousBalance, SaleModel sale) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  ProductLookup products;
  // GCC 12: the list named before the await.
  const auto named = productsOf(lines);
  co_await findLineProducts(products, named);
  if (!self) co_return QByteArray();
  const UnitFormatter units(&products);
  Document document = SaleDocumentLayout(std::move(resources), units)
                          .thermalReceipt({std::move(customer), std::move(lines), previousBalance, std::move(sale)});
  co_return co_await save(std::move(document));
}

// Does no product look-up: the formatter is built without one, so the local store is not queried.
QCoro::Task<QByteArray> PdfService::generateThermalQuotationReceipt(std::optional<PersonModel> customer,
                                                                    QList<SaleItemModel> lines, SaleModel quotation) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  const UnitFormatter units;
  Document document = SaleDocumentLayout(std::move(resources), units).thermalQuotation(customer, lines, quotation);
  co_return co_await save(std::move(document));
}

// Static and synchronous: it needs no fonts or branding, and the caller supplies the currency
// symbol because there is no service object to ask.
QString PdfService::getSaleInvoiceText(const std::optional<PersonModel>& customer, const QList<SaleItemModel>& lines,
                                       std::optional<double> previousBalance, const SaleModel& sale,
                                       const QString& currencySymbol) {
  return SaleDocumentLayout::text({customer, lines, previousBalance, sale}, currencySymbol);
}

// A purchase line carries its own carton factor, so its products need not be looked up.
QCoro::Task<Document> PdfService::purchaseInvoice(QList<PurchaseItemModel> lines, std::optional<double> previousBalance,
                                                  PurchaseModel purchase, std::optional<PersonModel> supplier) {
  // After this await only local values are used, so there is no guard here;
  // generatePurchaseInvoice makes its own check before it opens the preview.
  DocumentResources resources = co_await loadResources();
  const UnitFormatter units;
  co_return PurchaseDocumentLayout(std::move(resources), units)
      .invoice({std::move(lines), previousBalance, std::move(purchase), std::move(supplier)});
}

QCoro::Task<void> PdfService::generatePurchaseInvoice(QList<PurchaseItemModel> lines,
                                                      std::optional<double> previousBalance, PurchaseModel purchase,
                                                      std::optional<PersonModel> supplier) {
  QPointer<PdfService> self(this);
  Document document =
      co_await purchaseInvoice(std::move(lines), previousBalance, std::move(purchase), std::move(supplier));
  if (!self) co_return;
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

QCoro::Task<std::pair<QByteArray, QString>> PdfService::savePurchaseInvoice(QList<PurchaseItemModel> lines,
                                                                            std::optional<double> previousBalance,
                                                                            PurchaseModel purchase,
                                                                            std::optional<PersonModel> supplier) {
  Document document =
      co_await purchaseInvoice(std::move(lines), previousBalance, std::move(purchase), std::move(supplier));
  // The document is given up to save, so its title is copied first and travels back beside the
  // bytes.
  const QString title = document.title;
  QByteArray bytes = co_await save(std::move(document));
  co_return std::pair(std::move(bytes), title);
}

// Builds its own document because purchaseInvoice produces the A4 layout; like that one, it relies
// on the lines' own carton factors.
QCoro::Task<QByteArray> PdfService::generateThermalPurchaseReceipt(QList<PurchaseItemModel> lines,
                                                                   std::optional<double> previousBalance,
                                                                   PurchaseModel purchase,
                                                                   std::optional<PersonModel> supplier) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  const UnitFormatter units;
  Document document =
      PurchaseDocumentLayout(std::move(resources), units)
          .thermalReceipt({std::move(lines), previousBalance, std::move(purchase), std::move(supplier)});
  co_return co_await save(std::move(document));
}

// A voucher is laid out from its input alone, with no product look-up or unit formatter. The input
// is a by-value parameter, so it survives the wait for the resources.
QCoro::Task<QByteArray> PdfService::generateThermalVoucherReceipt(VoucherInput voucher) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  Document document = VoucherDocumentLayout(std::move(resources)).thermalVoucher(voucher);
  co_return co_await save(std::move(document));
}

QCoro::Task<void> PdfService::generateTransactionReceipt(VoucherInput voucher) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  Document document = VoucherDocumentLayout(std::move(resources)).transactionReceipt(voucher);
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

QCoro::Task<void> PdfService::generateExpenseReceipt(ExpenseModel expense) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  Document document = VoucherDocumentLayout(std::move(resources)).expenseReceipt(expense);
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

// Input is deduced from both the layout function and the argument, so the two must agree exactly:
// a QList<StockTransferModel> needs a function taking a const reference to that list. The template
// is defined in this source file, and the wrappers below instantiate it for their types.
template <typename Input>
QCoro::Task<void> PdfService::previewReport(Document (*layOut)(const DocumentResources&, const Input&), Input input) {
  QPointer<PdfService> self(this);
  const DocumentResources resources = co_await loadResources();
  if (!self) co_return;
  // Layout runs here, on the thread the coroutine resumed on, and reads the resources and input
  // from this frame; only the rendering in save moves to a worker.
  Document document = layOut(resources, input);
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

// This and the similar wrappers below are plain functions, not coroutines. The input is moved into
// previewReport's own parameter, so nothing refers back to this call once it has returned the
// task.
QCoro::Task<void> PdfService::generateInventoryReport(StockCountInput input) {
  return previewReport(&StockCountReport::layOut, std::move(input));
}

QCoro::Task<void> PdfService::generateItemMovementsReport(MovementsReportInput input) {
  return previewReport(&ItemMovementsReport::layOut, std::move(input));
}

QCoro::Task<void> PdfService::generateStockTransfersReport(QList<StockTransferModel> transfers) {
  return previewReport(&StockTransfersReport::layOut, std::move(transfers));
}

QCoro::Task<void> PdfService::generateAccountStatement(StatementReportInput input) {
  return previewReport(&AccountStatementReport::layOut, std::move(input));
}

// Sales and purchases have separate layout functions with separate input types, so passing the
// wrong one of the pair does not compile.
QCoro::Task<void> PdfService::generateCustomerDetailedInvoicesReport(CustomerInvoicesInput input) {
  return previewReport(&DetailedInvoicesReport::layOutSales, std::move(input));
}

QCoro::Task<void> PdfService::generateSupplierDetailedInvoicesReport(SupplierInvoicesInput input) {
  return previewReport(&DetailedInvoicesReport::layOutPurchases, std::move(input));
}

QCoro::Task<void> PdfService::generateExpensesReport(ExpensesReportInput input) {
  return previewReport(&ExpensesReport::layOut, std::move(input));
}

QCoro::Task<void> PdfService::generateVaultReport(VaultReportInput input) {
  return previewReport(&VaultReport::layOut, std::move(input));
}

QCoro::Task<void> PdfService::generateBalancesReport(BalancesReportInput input) {
  return previewReport(&BalancesReport::layOut, std::move(input));
}

// Does not go through previewReport because the caller wants the bytes and opens the preview
// itself; the document's own title is not passed on.
QCoro::Task<QByteArray> PdfService::generateHistoryReport(HistoryReportInput input) {
  QPointer<PdfService> self(this);
  const DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  co_return co_await save(HistoryReport::layOut(resources, input));
}

QCoro::Task<void> PdfService::generateAnalyticsReport(AnalyticsReportInput input) {
  return previewReport(&AnalyticsReport::layOut, std::move(input));
}

QCoro::Task<void> PdfService::generateDailySummaryReport(DailySummaryInput input) {
  return previewReport(&DailySummaryReport::layOut, std::move(input));
}

// As with every report, a font failure in loadResources passes through previewReport and is thrown
// where the caller awaits the returned task.
QCoro::Task<void> PdfService::generateSupplierSalesProfitReport(SupplierProfitInput input) {
  return previewReport(&SupplierProfitReport::layOut, std::move(input));
}
