/*
 * Turns a code into a cart line by way of the catalogue's barcode look-up and the till. Typed or
 * scanned codes first pass a choice between code and name search, then a queue that is emptied
 * once the catalogue is loaded; the camera's code goes straight to the add.
 */
#include "presentation/sales/catalogue/barcode_entry.h"

#include "presentation/sales/catalogue/sale_catalogue.h"
#include "presentation/sales/pos/sales_controller.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "services/settings/settings_service.h"

namespace {
const QString kAlert = QStringLiteral("تنبيه");
}  // namespace

BarcodeEntry::BarcodeEntry(SaleCatalogue& catalogue, SalesController& till, SettingsService* settings,
                           Navigator* navigator, QObject* parent)
    : ScreenController(nullptr, navigator, parent), m_catalogue(catalogue), m_till(till), m_settings(settings) {}

// The result tells whether the code was recognised, not whether the cart grew: a product refused
// for its stock also gives true, so the caller does not report an unknown barcode on top of the
// stock warning.
bool BarcodeEntry::addByBarcode(const QString& code) {
  if (code.trimmed().isEmpty()) return false;
  const std::optional<ProductModel> product = m_catalogue.catalogue().byBarcode(code);
  if (!product) return false;
  if (!(m_catalogue.sellingStock(*product) > 0) && !(m_settings && m_settings->allowNegativeStock())) {
    show(kAlert, QStringLiteral("المنتج ") + product->name + QStringLiteral(" نفد من المخزون"), Tone::Warning);
    return true;
  }
  // The success message depends on the cart itself: it is shown only when the number of items or
  // the total differs after the call.
  const double before = m_till.cartTotal();
  const int lines = m_till.totalItems();
  m_till.addToCart(*product);
  if (m_till.totalItems() != lines || m_till.cartTotal() != before)
    show(QStringLiteral("تمت الإضافة"), QStringLiteral("تم إضافة ") + product->name + QStringLiteral(" للسلة بنجاح"),
         Tone::Success);
  return true;
}

void BarcodeEntry::checkBarcodeAndAdd(const QString& code) {
  // The scanner typed into the search box: it is emptied, and the list shows the whole category again.
  if (addByBarcode(code)) m_catalogue.clearProductSearch();
}

void BarcodeEntry::submitCode(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return;
  const ProductCatalogue& products = m_catalogue.catalogue();
  // An exact barcode wins over a name that contains the same text. Before the load neither can be
  // checked, so the text is queued as a code.
  if (m_catalogue.isLoaded() && !products.byBarcode(trimmed) && products.anyNameContains(code)) {
    m_catalogue.setProductSearch(code);
    m_catalogue.filterProducts();
    return;
  }
  m_catalogue.clearProductSearch();
  m_waitingCodes << trimmed;
  if (m_catalogue.isLoaded()) lookUpWaitingCodes();
}

void BarcodeEntry::lookUpWaitingCodes() {
  while (!m_waitingCodes.isEmpty()) {
    // The code leaves the queue before it is looked up, so it is handled once whatever the look-up
    // sets off.
    const QString code = m_waitingCodes.takeFirst();
    if (!addByBarcode(code)) show(kAlert, QStringLiteral("لا يوجد منتج بالباركود ") + code, Tone::Warning);
  }
}

QCoro::Task<> BarcodeEntry::openBarcodeScanner() {
  // The controller may be destroyed while the scanner sheet is open, so the guard is taken before
  // the wait and checked after it.
  const AliveGuard self = alive();
  const QString code = co_await BarcodeScannerState::scan(navigator());
  if (self) checkBarcodeAndAdd(code);
}
