/*
 * Turns the sheet's text map into one write on the inventory controller. `submit` asks `draft` for
 * the work to do; `draft` parses the fields through `read`, looks for another holder of the
 * barcode, then builds either the differences from `m_edited` or a whole product. A refusal
 * travels back in the same `Draft` and `refuse` shows it. In an edit, `m_edited` stays the copy
 * the sheet opened with: differences and the stock change are measured against it, while
 * `followStored` compares it with later reloads and touches only the notice.
 */
#include "presentation/inventory/products/product_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/products/inventory_messages.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The field's typed number, `emptyValue` when nothing is typed; a refused text leaves its reason in `refusal`.
double numberOf(const QVariantMap& fields, const QString& key, const QString& label, double emptyValue,
                QString& refusal, bool allowNegative = false) {
  const Money::ParseResult read = Money::parse(fields.value(key).toString(), {.allowNegative = allowNegative});
  if (read.ok()) return *read.value;
  if (read.error == Money::ParseError::Empty) return emptyValue;
  // The first refusal is kept, so the order of the calls in `read` decides which field is named
  // when several are wrong. The value returned after a refusal is only a filler, because `read`
  // gives up once `refusal` has text.
  if (refusal.isEmpty()) refusal = label + QStringLiteral(": ") + read.message();
  return emptyValue;
}

// A carton holds a whole number of base units: 2.5 or 0 would change every carton line's quantity.
int factorOf(const QVariantMap& fields, QString& refusal) {
  const std::optional<int> factor = ProductForm::factorFrom(fields.value(QStringLiteral("factor")).toString());
  if (!factor && refusal.isEmpty()) refusal = ProductForm::factorRefusal();
  return factor.value_or(1);
}

// Keeps a blank optional field absent instead of storing it as an empty text.
std::optional<QString> nonBlank(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Whether two copies of a product differ in what the edit sheet shows.
bool differsInTheSheet(const ProductModel& a, const ProductModel& b) {
  // Both sides are stored copies and neither went through the sheet's text, so the doubles can be
  // compared exactly.
  return a.name != b.name || a.category != b.category || a.unit != b.unit || a.costPrice != b.costPrice ||
         a.price != b.price || a.priceHalfWholesale != b.priceHalfWholesale || a.priceWholesale != b.priceWholesale ||
         a.subUnitName != b.subUnitName || a.conversionFactor != b.conversionFactor || a.stock != b.stock ||
         a.barcode != b.barcode || a.expiryDate != b.expiryDate;
}

// What the sheet holds, read: the texts trimmed and the numbers and the expiry day parsed.
struct Typed {
  QString name;
  QString category;
  QString unit;
  QString barcode;
  QString cartonName;
  double cost = 0;
  double price = 0;
  double half = 0;
  double wholesale = 0;
  double quantity = 0;
  int factor = 1;
  // The day is what `changesOf` compares with the shown date; `expiry` is the same day at
  // midnight, the form that gets stored.
  std::optional<QDate> expiryDay;
  std::optional<DateTime> expiry;
};

// The sheet read, or none with the refusal left in `draft`: the required fields first, then the first text that
// cannot be read.
std::optional<Typed> read(const QVariantMap& fields, bool isEdit, ProductForm::Draft& draft) {
  const auto text = [&fields](const char* key) { return fields.value(QLatin1String(key)).toString(); };
  // An emptied quantity stops here, before `numberOf` could count it as 0. This matters most in an
  // edit, where 0 would wipe out the stock.
  if (text("name").trimmed().isEmpty() || text("category").isEmpty() || text("quantity").isEmpty()) {
    draft.refusalTitle = QStringLiteral("خطأ");
    draft.refusal = isEdit ? QStringLiteral("يرجى إكمال البيانات الأساسية")
                           : QStringLiteral("يرجى إكمال البيانات الأساسية (الاسم، التصنيف، الكمية)");
    return std::nullopt;
  }
  QString refusal;
  Typed typed;
  // A blank price reads as 0 and is not refused: in an edit, clearing a price of 12.5 becomes a
  // change to 0.
  typed.cost = numberOf(fields, QStringLiteral("cost"), QStringLiteral("سعر الشراء"), 0, refusal);
  typed.price = numberOf(fields, QStringLiteral("price"), QStringLiteral("سعر البيع"), 0, refusal);
  typed.half = numberOf(fields, QStringLiteral("halfWholesale"), QStringLiteral("سعر نصف الجملة"), 0, refusal);
  typed.wholesale = numberOf(fields, QStringLiteral("wholesale"), QStringLiteral("سعر الجملة"), 0, refusal);
  // The edit sheet sets the stock as counted, which an oversold product may have below 0.
  typed.quantity = numberOf(fields, QStringLiteral("quantity"), QStringLiteral("الكمية"), 0, refusal, isEdit);
  typed.factor = factorOf(fields, refusal);
  bool expiryOk = true;
  typed.expiryDay = ProductFieldsForm::expiryFrom(text("expiry"), &expiryOk);
  if (!expiryOk && refusal.isEmpty())
    refusal = QStringLiteral("تاريخ الصلاحية غير صحيح: اكتبه بالشكل 2026-12-31 بين 2000-01-01 و2100-01-01");
  // Past this point the numbers, the factor and the date are real readings or the accepted values
  // for blank fields, never the fillers left by a refusal.
  if (!refusal.isEmpty()) {
    draft.refusalTitle = QStringLiteral("خطأ في الإدخال");
    draft.refusal = refusal;
    return std::nullopt;
  }
  typed.name = text("name").trimmed();
  typed.category = text("category").trimmed();
  typed.unit = text("unit").trimmed();
  typed.barcode = text("barcode").trimmed();
  typed.cartonName = text("cartonName").trimmed();
  if (typed.expiryDay) typed.expiry = DateTime::fromQDateTime(QDateTime(*typed.expiryDay, QTime(0, 0)));
  return typed;
}

// Only what the edit sheet changed, so a field another device changed meanwhile keeps its value; a kept expiry date
// keeps its stored time of day.
ProductChanges changesOf(const Typed& typed, const ProductModel& shown) {
  // An unset field of `changes` means untouched. A missing stored text compares as an empty one,
  // so a carton name that was absent and stays blank is no change, while clearing a stored name
  // sends an empty text.
  ProductChanges changes;
  if (typed.name != shown.name) changes.name = typed.name;
  if (typed.cost != shown.costPrice) changes.costPrice = typed.cost;
  if (typed.price != shown.price) changes.price = typed.price;
  if (typed.wholesale != shown.priceWholesale) changes.priceWholesale = typed.wholesale;
  if (typed.half != shown.priceHalfWholesale) changes.priceHalfWholesale = typed.half;
  if (typed.factor != shown.conversionFactor) changes.conversionFactor = typed.factor;
  if (typed.cartonName != shown.subUnitName.value_or(QString())) changes.subUnitName = typed.cartonName;
  if (typed.unit != shown.unit.value_or(QString())) changes.unit = typed.unit;
  if (typed.category != shown.category) changes.category = typed.category;
  if (typed.barcode != shown.barcode.value_or(QString())) changes.barcode = typed.barcode;
  // The days are compared as text, which works only while `SmartFormatter::formatDate` writes the
  // same yyyy-MM-dd shape as `kDateFormat`; otherwise an untouched date would count as changed.
  const QString shownExpiry = shown.expiryDate ? SmartFormatter::formatDate(*shown.expiryDate) : QString();
  // Removing the date needs its own flag, since an empty `expiryDate` in the changes cannot be
  // told from an untouched one.
  if (!typed.expiryDay && !shownExpiry.isEmpty()) changes.clearsExpiry = true;
  if (typed.expiryDay && typed.expiryDay->toString(kDateFormat) != shownExpiry) changes.expiryDate = typed.expiry;
  return changes;
}

// A new product, or the stored one of its name (`stored`) topped up by the store itself with the quantity typed: a
// field left blank keeps the stored value there (a carton factor, a wholesale price), never a default of this sheet.
ProductModel productOf(const Typed& typed, bool stored) {
  ProductModel product;
  product.name = typed.name;
  product.price = typed.price;
  product.costPrice = typed.cost;
  product.stock = typed.quantity;
  product.priceWholesale = typed.wholesale;
  product.priceHalfWholesale = typed.half;
  product.conversionFactor = typed.factor;
  product.expiryDate = typed.expiry;
  product.subUnitName = nonBlank(typed.cartonName);
  product.barcode = nonBlank(typed.barcode);
  // The defaults are for a new product only. For a stored one a blank category goes out as an
  // empty text and a blank unit as no value, so neither default can replace what is stored.
  product.category = typed.category.isEmpty() && !stored ? QStringLiteral("عام") : typed.category;
  product.unit =
      typed.unit.isEmpty() && !stored ? std::optional<QString>(QStringLiteral("قطعة")) : nonBlank(typed.unit);
  return product;
}

}  // namespace

// The suggestion lists are copied once at opening and stay as they are while the sheet is open, in
// line with their CONSTANT properties.
ProductForm::ProductForm(InventoryController& inventory, Navigator* navigator, std::optional<ProductModel> edited,
                         QObject* parent)
    : ProductFieldsForm(navigator, parent),
      m_inventory(&inventory),
      m_edited(std::move(edited)),
      m_nameSuggestions(inventory.nameSuggestions()),
      m_categorySuggestions(inventory.categorySuggestions()),
      m_unitSuggestions(inventory.unitSuggestions()) {
  // The add sheet has no stored product to follow, so it starts with empty fields and no
  // connection to reloads.
  if (!m_edited) return;
  connect(&inventory, &InventoryController::productsChanged, this, &ProductForm::followStored);
  const ProductModel& product = *m_edited;
  // A factor below 2 is shown as blank, and `factorFrom` reads a blank as 1: a stored factor of 1
  // therefore comes back as 1 and is no change.
  m_fields = {{"name", product.name},
              {"category", product.category},
              {"unit", product.unit.value_or(QString())},
              {"cost", SmartFormatter::formatEdit(product.costPrice)},
              {"price", SmartFormatter::formatEdit(product.price)},
              {"halfWholesale", SmartFormatter::formatEdit(product.priceHalfWholesale)},
              {"wholesale", SmartFormatter::formatEdit(product.priceWholesale)},
              {"cartonName", product.subUnitName.value_or(QString())},
              {"factor", product.conversionFactor < 2 ? QString() : QString::number(product.conversionFactor)},
              {"quantity", SmartFormatter::formatEdit(product.stock)},
              {"barcode", product.barcode.value_or(QString())},
              {"expiry", product.expiryDate ? SmartFormatter::formatDate(*product.expiryDate) : QString()}};
}

void ProductForm::chooseName(const QString& name) {
  m_fields.insert(QStringLiteral("name"), name);
  const std::optional<ProductModel> found = m_inventory ? m_inventory->findProductByName(name) : std::nullopt;
  // A name that is not stored changes only the name and emits nothing.
  if (!found) return;
  // Inserting a map overwrites the keys it holds and leaves the others, so a quantity or expiry
  // date already typed survives.
  m_fields.insert({{"cost", SmartFormatter::formatEdit(found->costPrice)},
                   {"price", SmartFormatter::formatEdit(found->price)},
                   {"wholesale", SmartFormatter::formatEdit(found->priceWholesale)},
                   {"halfWholesale", SmartFormatter::formatEdit(found->priceHalfWholesale)},
                   {"cartonName", found->subUnitName.value_or(QString())},
                   {"factor", QString::number(found->conversionFactor)},
                   {"category", found->category},
                   {"barcode", found->barcode.value_or(QString())},
                   {"unit", found->unit.value_or(QString())}});
  emit filled();
}

// A result with neither `product` nor `changes` is a refusal; `submit` relies on this, so each
// accepted path has to set exactly one of the two.
ProductForm::Draft ProductForm::draft() const {
  Draft draft;
  const std::optional<Typed> typed = read(m_fields, isEdit(), draft);
  if (!typed) return draft;
  // The add sheet's stored product of that name is the one the repository would top up, letter case and blanks
  // aside, so both agree.
  const std::optional<ProductModel> same =
      isEdit() ? m_edited : (m_inventory ? m_inventory->findProductByName(typed->name) : std::nullopt);
  // A blank barcode stands for the one already stored, so a stored barcode is checked for another
  // holder even when the field was left empty.
  const QString effectiveBarcode =
      typed->barcode.isEmpty() && same ? same->barcode.value_or(QString()) : typed->barcode;
  if (m_inventory && !effectiveBarcode.isEmpty()) {
    // The product's own id is left out of the search, or saving it with its own barcode would be
    // refused. A new product has no id to leave out, so any holder refuses it.
    const std::optional<QString> ownId = same ? same->id : std::nullopt;
    if (const auto holder = m_inventory->findProductByBarcode(effectiveBarcode, ownId)) {
      draft.refusalTitle = QStringLiteral("خطأ في الباركود");
      draft.refusal = QStringLiteral("هذا الباركود مسجل مسبقاً لصنف: ") + holder->name;
      return draft;
    }
  }
  if (isEdit()) {
    draft.changes = changesOf(*typed, *m_edited);
    // The difference is taken from the stock at opening: opened at 10 and typed as 7 gives -3,
    // whatever the stock has become since.
    draft.stockChange = typed->quantity - m_edited->stock;
    draft.success = QStringLiteral("تم تحديث بيانات المنتج بنجاح");
    return draft;
  }
  draft.product = productOf(*typed, same.has_value());
  draft.success =
      same ? QStringLiteral("تم تحديث المنتج وزيادة المخزون بنجاح") : QStringLiteral("تم إضافة المنتج الجديد بنجاح");
  return draft;
}

// Runs at each reload of the products. The notice is worked out afresh, so it goes away again if
// the stored product returns to what the sheet opened with.
void ProductForm::followStored() {
  if (!m_inventory || !m_edited || !m_edited->id) return;
  const ProductModel* found = m_inventory->productIndex().byId(*m_edited->id);
  QString notice;
  if (!found)
    notice = QStringLiteral("حُذف هذا المنتج من جهاز أو شاشة أخرى أثناء التعديل؛ لن يُحفظ التعديل");
  else if (differsInTheSheet(*found, *m_edited))
    notice = QStringLiteral(
                 "تغيّرت بيانات هذا المنتج من جهاز أو شاشة أخرى أثناء التعديل (المخزون الآن: %1)؛ "
                 "ما كتبته باقٍ، والحفظ يغيّر ما عدّلته فقط")
                 .arg(SmartFormatter::formatQuantity(found->stock));
  // The notice contains the current stock, so a further change from 5 to 4 makes a new text and is
  // announced, while a reload that alters nothing shown stays silent.
  if (notice == m_changeNotice) return;
  m_changeNotice = notice;
  emit changeNoticeChanged();
}

void ProductForm::save() {
  detach(submit(), lcUi(), QStringLiteral("ProductForm submit"));
}

QCoro::Task<bool> ProductForm::submit() {
  if (busy() || !m_inventory) co_return false;
  // The draft is taken once and copied into the write, so typing while the save runs cannot alter
  // what is written.
  const Draft made = draft();
  if (!made.product && !made.changes) {
    refuse(made.refusalTitle, made.refusal);
    co_return false;
  }
  // Clears the message of an earlier refused attempt; an empty message shows no snackbar.
  refuse({}, {});
  const QString editedId = m_edited ? m_edited->id.value_or(QString()) : QString();
  // Captures copies and no `this`, so the write does not depend on the form still existing; the
  // controller is tested when the write runs, not when it is made.
  Write write = [inventory = m_inventory, made, editedId] {
    if (!inventory) return notWritten();
    return made.changes ? inventory->editProduct(editedId, *made.changes, made.stockChange)
                        : inventory->upsertProduct(*made.product, std::nullopt);
  };
  // Taken before the write: the sheet and its form may be gone when it ends.
  QPointer<Navigator> navigator = m_navigator;
  // GCC 12: named first.
  QCoro::Task<bool> saving = submitWrite(std::move(write));
  const bool saved = co_await std::move(saving);
  // Only locals of the coroutine are read after the wait, for the same reason the navigator was
  // copied.
  if (saved) showInventoryMessage(navigator, QStringLiteral("تم"), made.success, SnackbarRequest::Tone::Success);
  co_return saved;
}

// The signal is sent only when the text differs, but the snackbar appears at each refusal, so a
// second save with the same mistake is answered again. The tone is chosen by comparing the title,
// so the barcode title must stay the same text here and in `draft`.
void ProductForm::refuse(const QString& title, const QString& message) {
  if (m_message != message) {
    m_message = message;
    emit messageChanged();
  }
  if (!message.isEmpty())
    showInventoryMessage(
        m_navigator, title, message,
        title == QStringLiteral("خطأ في الباركود") ? SnackbarRequest::Tone::Warning : SnackbarRequest::Tone::Error);
}
