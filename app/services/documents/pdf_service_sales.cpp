/*
 * Produces sale invoices, quotations and their thermal receipts, and holds the helpers for loading
 * resources and finding products. A sale document first awaits loadResources, then
 * findLineProducts, which fills a look-up that the unit formatter uses during layout. The finished
 * Document is previewed or saved as bytes. After each await the code checks that the object it
 * still needs exists. The plain-text invoice skips all of this and is built directly.
 */
#include "core/service_locator.h"
#include "services/documents/pdf_service.h"
#include "services/documents/sale_document_layout.h"
#include "services/repository/local_repository.h"
#include "services/rules/unit_formatter.h"

// The built-in symbol is used only when no currency callback is set; whatever a set callback
// returns is passed on, even an empty string.
QString PdfService::currencySymbol() const {
  return m_currency ? m_currency() : QStringLiteral("ج.م");
}

// Gathers what the layouts share, one await at a time. If the service disappears during an await,
// the fields loaded so far are returned and the others keep their defaults, so a caller must test
// its own pointer before using the result.
QCoro::Task<DocumentResources> PdfService::loadResources() {
  QPointer<PdfService> self(this);
  DocumentResources resources;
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

// Fills the caller's look-up in place; products is a reference and has to stay alive until this
// task ends, which holds because the callers await it from the frame that owns it. Without a
// registered repository the look-up stays empty. A product named on two lines is fetched twice.
QCoro::Task<> PdfService::findLineProducts(ProductLookup& products,
                                           QList<std::pair<std::optional<QString>, QString>> lines) {
  LocalRepository* repository = ServiceLocator::findIfRegistered<LocalRepository>();
  if (!repository) co_return;
  // The raw pointer is used again on each round, after a suspension in which the repository may
  // have been deleted; the check of guard below ends the loop before that happens.
  QPointer<LocalRepository> guard(repository);
  for (const auto& [id, name] : lines) {
    // GCC 12 coroutine workaround: see docs/architecture.md (the look-up's key named before the await).
    std::optional<ProductModel> product;
    // A non-empty id decides alone: if it finds no product, the name is not tried. An empty id
    // counts as none. A blank name is skipped, but the key itself is not trimmed, so " Tea " is
    // searched with its blanks.
    if (id && !id->isEmpty()) {
      const QString key = *id;
      product = co_await repository->getProduct(key);
    } else if (!name.trimmed().isEmpty()) {
      const QString key = name;
      product = co_await repository->getProductByName(key);
    }
    if (!guard) co_return;
    if (product) products.add(*product);
  }
}

namespace {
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
  // GCC 12 coroutine workaround: see docs/architecture.md (the list named before the await).
  const auto named = productsOf(lines);
  // Has to run before lines is moved into the layout, and before the formatter is used, since that
  // receives the address of products.
  co_await findLineProducts(products, named);
  if (!self) co_return;
  const UnitFormatter units(&products);
  Document document = SaleDocumentLayout(std::move(resources), units)
                          .invoice({std::move(customer), std::move(lines), previousBalance, sale});
  const QString title = document.title;
  co_await previewPdf(std::move(document), title);
}

// Not a coroutine itself: it moves its arguments into generateSaleInvoice and returns that task. A
// quotation has no previous balance, hence the nullopt.
QCoro::Task<void> PdfService::generateQuotationPdf(std::optional<PersonModel> customer, QList<SaleItemModel> lines,
                                                   SaleModel quotation) {
  return generateSaleInvoice(std::move(customer), std::move(lines), std::move(quotation), std::nullopt);
}

QCoro::Task<QByteArray> PdfService::generateThermalSaleReceipt(std::optional<PersonModel> customer,
                                                               QList<SaleItemModel> lines,
                                                               std::optional<double> previousBalance, SaleModel sale) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  ProductLookup products;
  // GCC 12 coroutine workaround: see docs/architecture.md (the list named before the await).
  const auto named = productsOf(lines);
  co_await findLineProducts(products, named);
  if (!self) co_return QByteArray();
  const UnitFormatter units(&products);
  Document document = SaleDocumentLayout(std::move(resources), units)
                          .thermalReceipt({std::move(customer), std::move(lines), previousBalance, std::move(sale)});
  co_return co_await save(std::move(document));
}

QCoro::Task<QByteArray> PdfService::generateThermalQuotationReceipt(std::optional<PersonModel> customer,
                                                                    QList<SaleItemModel> lines, SaleModel quotation) {
  QPointer<PdfService> self(this);
  DocumentResources resources = co_await loadResources();
  if (!self) co_return QByteArray();
  // Unlike the sale receipt, no products are fetched here, so the formatter works without a
  // look-up.
  const UnitFormatter units;
  Document document = SaleDocumentLayout(std::move(resources), units).thermalQuotation(customer, lines, quotation);
  co_return co_await save(std::move(document));
}

// Runs synchronously and needs no fonts or branding; the currency symbol comes from the caller,
// not from currencySymbol().
QString PdfService::getSaleInvoiceText(const std::optional<PersonModel>& customer, const QList<SaleItemModel>& lines,
                                       std::optional<double> previousBalance, const SaleModel& sale,
                                       const QString& currencySymbol) {
  return SaleDocumentLayout::text({customer, lines, previousBalance, sale}, currencySymbol);
}
