/*
 * Keeps a copy of one purchase and its lines and turns both into display text for a details sheet.
 * Construction starts the first read of the lines; a later signal from the register replaces the
 * copy, rebuilds the rows and reads the lines again. User actions first check what
 * PurchasesRegister::actionsFor allows, then run as detached coroutines that go through the
 * controller. Editing and full return ask the sheet to close first, so their coroutines copy what
 * they need before suspending and leave this object alone afterwards.
 */
#include "presentation/purchases/register/purchase_details_state.h"

#include <algorithm>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "presentation/purchases/register/purchases_controller.h"
#include "presentation/purchases/register/purchases_register.h"
#include "presentation/sales/returns/partial_return_dialog_state.h"
#include "services/repository/local_repository.h"
#include "services/rules/unit_formatter.h"
#include "services/settings/currency_service.h"

PurchaseDetailsState::PurchaseDetailsState(PurchaseModel purchase, std::optional<QString> supplierName,
                                           PurchasesController* purchases, CurrencyService* currency,
                                           Navigator* navigator, QObject* parent)
    : QObject(parent),
      m_purchase(std::move(purchase)),
      m_supplier(std::move(supplierName)),
      m_purchases(purchases),
      m_currency(currency),
      m_navigator(navigator) {
  // purchasesChanged is emitted after a filter run too, not only after a reload, so follow() also
  // runs when the user searches or changes the period. Without a controller the sheet keeps the
  // purchase it was given, and load() ends with no lines.
  if (m_purchases) connect(m_purchases, &PurchasesController::purchasesChanged, this, &PurchaseDetailsState::follow);
  // The lines' buttons follow the purchase's state.
  connect(this, &PurchaseDetailsState::purchaseChanged, this, &PurchaseDetailsState::showLines);
  detach(load(), lcUi(), QStringLiteral("PurchaseDetailsState lines"));
}

void PurchaseDetailsState::follow() {
  // Two empty optionals compare equal, so without this check a purchase with no id could match
  // another one that has none.
  if (!m_purchases || !m_purchase.id) return;
  // This is the full loaded list, not the filtered tabs: a search that hides the purchase in the
  // register does not stop the sheet from following it.
  const QList<PurchaseModel>& listed = m_purchases->purchases();
  const auto found = std::find_if(listed.begin(), listed.end(),
                                  [this](const PurchaseModel& purchase) { return purchase.id == m_purchase.id; });
  if (found == listed.end()) return;
  m_purchase = *found;
  const QHash<QString, QString>& names = m_purchases->supplierNames();
  // A supplier missing from the register's names leaves the earlier name in place.
  if (m_purchase.supplierId && names.contains(*m_purchase.supplierId)) m_supplier = names.value(*m_purchase.supplierId);
  // The signal also runs showLines(), which rebuilds the rows from the lines already held, so
  // their buttons match the new state at once. The read started next then replaces the lines
  // themselves.
  emit purchaseChanged();
  detach(load(), lcUi(), QStringLiteral("PurchaseDetailsState lines"));
}

QString PurchaseDetailsState::title() const {
  return m_purchase.isReturn ? QStringLiteral("تفاصيل فاتورة المرتجع") : QStringLiteral("تفاصيل فاتورة الشراء");
}

QString PurchaseDetailsState::number() const {
  return QStringLiteral("رقم: #") + m_purchase.displayInvoiceNumber();
}

QString PurchaseDetailsState::dateText() const {
  return SmartFormatter::screenDateTime(m_purchase.date);
}

QString PurchaseDetailsState::paymentText() const {
  return paidInCash() ? QStringLiteral("نقداً") : QStringLiteral("آجل");
}

QString PurchaseDetailsState::itemsText() const {
  return QString::number(m_purchase.itemsCount) + QStringLiteral(" أصناف");
}

QString PurchaseDetailsState::amount(double value) const {
  return SmartFormatter::format(value) + u' ' + (m_currency ? m_currency->currencySymbol() : QStringLiteral("ج.م"));
}

void PurchaseDetailsState::showLines() {
  QList<QVariantMap> shown;
  const UnitFormatter units;
  const bool partial = PurchasesRegister::actionsFor(m_purchase).partialReturn;
  for (const PurchaseItemModel& line : std::as_const(m_lines)) {
    // A missing unit and an empty one both show the generic word.
    const QString unit = line.unit.value_or(QString()).isEmpty() ? QStringLiteral("وحدة") : *line.unit;
    const QString returned =
        line.returnedQuantity > 0
            ? QStringLiteral("مرتجع: ") + units.formatReturnedQuantity(line.isSubUnit, line.productId, line.productName,
                                                                       line.unit, line.returnedQuantity, std::nullopt,
                                                                       line.conversionFactor)
            : QString();
    // Quantity and amount stay as bought, with the returned part shown separately. A line of 3 at
    // a cost of 12.5 with 1 returned still shows 3 and 37.5, and is returnable since 2 are left;
    // with all 3 returned it is not, whatever the purchase's state allows.
    shown << QVariantMap{{"name", line.productName},
                         {"quantity", SmartFormatter::formatQuantity(line.quantity) + u' ' + unit +
                                          QStringLiteral(" × ") + SmartFormatter::format(line.costPrice)},
                         {"amount", amount(line.costPrice * line.quantity)},
                         {"returned", returned},
                         {"returnable", partial && line.quantity - line.returnedQuantity > 0}};
  }
  m_rows.setRows(std::move(shown));
}

QString PurchaseDetailsState::beforeDiscount() const {
  // The stored total already has the discount taken off, so it is added back here: a total of 90
  // with a discount of 10 shows 100.
  return m_purchase.discount > 0 ? amount(m_purchase.total + m_purchase.discount) : QString();
}

QString PurchaseDetailsState::discount() const {
  return m_purchase.discount > 0 ? QStringLiteral("- ") + amount(m_purchase.discount) : QString();
}

QString PurchaseDetailsState::total() const {
  return amount(m_purchase.total);
}

QString PurchaseDetailsState::paid() const {
  // On a purchase not in cash with a total of 100, a payment of 30 shows 30 paid and 70 remaining.
  // With nothing paid, both texts are empty.
  return m_purchase.amountPaid > 0 && !paidInCash() ? amount(m_purchase.amountPaid) : QString();
}

QString PurchaseDetailsState::remaining() const {
  // Tied to paid() so that the two figures appear and disappear together.
  return paid().isEmpty() ? QString() : amount(m_purchase.total - m_purchase.amountPaid);
}

bool PurchaseDetailsState::canPrint() const {
  return PurchasesRegister::actionsFor(m_purchase).print;
}

bool PurchaseDetailsState::canEdit() const {
  return PurchasesRegister::actionsFor(m_purchase).edit;
}

bool PurchaseDetailsState::canReturn() const {
  return PurchasesRegister::actionsFor(m_purchase).fullReturn;
}

QCoro::Task<> PurchaseDetailsState::load() {
  const AliveGuard self(this);
  QList<PurchaseItemModel> read;
  if (m_purchases) {
    try {
      // GCC 12: named first.
      QCoro::Task<QList<PurchaseItemModel>> reading = m_purchases->getInvoiceItems(m_purchase.id.value_or(QString()));
      // Read into a local, not into m_lines, because this object may be gone when the read
      // resumes.
      read = co_await std::move(reading);
    } catch (const std::exception& error) {
      // The sheet shows the lines it could not read as none.
      qCWarning(lcUi).noquote() << "[PurchaseDetailsState]"
                                << "Error reading the lines:" << error.what();
    }
  }
  // Has to come before the first use of a member after the wait.
  if (!self) co_return;
  m_lines = read;
  // The loading property notifies through linesChanged, so the flag must be cleared before that
  // signal is emitted.
  m_loading = false;
  showLines();
  emit linesChanged();
}

void PurchaseDetailsState::printThermal() {
  // The controller's coroutine takes the purchase by value, so a print under way does not depend
  // on this sheet staying open.
  if (m_purchases && canPrint())
    detach(m_purchases->printThermalInvoice(m_purchase), lcUi(), QStringLiteral("PurchaseDetailsState thermal"));
}

void PurchaseDetailsState::printA4() {
  if (m_purchases && canPrint())
    detach(m_purchases->printInvoice(m_purchase), lcUi(), QStringLiteral("PurchaseDetailsState A4"));
}

void PurchaseDetailsState::edit() {
  if (!canEdit()) return;
  emit closeRequested();
  detach(openEdit(), lcUi(), QStringLiteral("PurchaseDetailsState edit"));
}

QCoro::Task<> PurchaseDetailsState::openEdit() {
  // Taken before the read: the details sheet may close meanwhile.
  QPointer<Navigator> navigator = m_navigator;
  // Copied before the wait for the same reason as the navigator: members cannot be relied on once
  // the sheet has closed.
  const QString purchaseId = m_purchase.id.value_or(QString());
  std::optional<PersonModel> supplier;
  if (m_purchases && m_purchase.supplierId) {
    // GCC 12: named first.
    QCoro::Task<std::optional<PersonModel>> reading = m_purchases->getSupplier(m_purchase.supplierId);
    supplier = co_await std::move(reading);
  }
  if (!navigator) co_return;
  // Reached when the purchase names no supplier, when there is no controller and when the store
  // finds nobody. An exception from the read is not caught here and ends the coroutine instead.
  if (!supplier) {
    SnackbarRequest request;
    request.title = QStringLiteral("خطأ");
    request.message = QStringLiteral("تعذر العثور على بيانات المورد");
    request.tone = SnackbarRequest::Tone::Error;
    navigator->showSnackbar(request);
    co_return;
  }
  navigator->pushScreen(
      QStringLiteral("SupplierDetailsView"),
      {{QStringLiteral("supplier"), supplier->toMap().toVariantMap()}, {QStringLiteral("editPurchaseId"), purchaseId}});
}

void PurchaseDetailsState::askReturn() {
  if (!canReturn()) return;
  emit closeRequested();
  detach(confirmReturn(), lcUi(), QStringLiteral("PurchaseDetailsState return"));
}

QCoro::Task<> PurchaseDetailsState::confirmReturn() {
  QPointer<Navigator> navigator = m_navigator;
  QPointer<PurchasesController> purchases = m_purchases;
  // The copy keeps question and action together: the purchase returned is the one whose number the
  // dialog showed, even if the register reloads while it is open.
  const PurchaseModel purchase = m_purchase;
  if (!navigator || !purchases) co_return;
  const QVariantMap question{
      {QStringLiteral("title"), QStringLiteral("تأكيد الاسترجاع")},
      {QStringLiteral("message"),
       QStringLiteral("فاتورة شراء: #") + purchase.displayInvoiceNumber() +
           QStringLiteral("\nسيتم خصم الكميات من المخزون، واسترداد المبلغ المدفوع للخزينة، وتحديث حساب المورد.\n"
                          "هل ترغب حقاً في استرجاع هذه الفاتورة بالكامل؟")},
      {QStringLiteral("confirmText"), QStringLiteral("تأكيد الاسترجاع")},
      {QStringLiteral("destructive"), true}};
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = navigator->openDialog(QStringLiteral("ConfirmDialog"), question);
  const QVariant answer = co_await std::move(asked);
  // An invalid QVariant converts to false, so a dialog that ends without an answer returns
  // nothing. The controller is checked again because it may have been destroyed while the question
  // was open.
  if (!purchases || !answer.toBool()) co_return;
  co_await purchases->returnPurchase(purchase);
}

void PurchaseDetailsState::returnPart(int line) {
  // Rows are built from m_lines one for one and in order, so a row index from the view is also an
  // index here.
  if (line < 0 || line >= m_lines.size() || !PurchasesRegister::actionsFor(m_purchase).partialReturn) return;
  // The line is passed by value, since a reload during the product read may replace m_lines.
  detach(openPartialReturn(m_lines.at(line)), lcUi(), QStringLiteral("PurchaseDetailsState partial return"));
}

QCoro::Task<> PurchaseDetailsState::openPartialReturn(PurchaseItemModel line) {
  const AliveGuard self(this);
  std::optional<ProductModel> product;
  if (m_purchases) {
    // GCC 12: named first.
    QCoro::Task<std::optional<ProductModel>> reading = m_purchases->productOfLine(line);
    product = co_await std::move(reading);
  }
  // Unlike the edit and full-return coroutines, this one goes on using members after its wait, so
  // it stops if the sheet has gone.
  if (!self || !m_navigator) co_return;
  QPointer<PurchasesController> purchases = m_purchases;
  // Captures the controller and the line but not this sheet, so the submission does not need the
  // sheet to exist. If the controller has gone, the form is told that nothing was written.
  const auto process = [purchases, line](PartialReturnForm::Confirmed confirmed) {
    return purchases ? purchases->processItemPartialReturn(line, confirmed.unitMode, confirmed.lineQuantity,
                                                           confirmed.baseQuantity)
                     : DialogSubmission::notWritten();
  };
  auto* form = new PartialReturnDialogState(
      ReturnableLine::ofPurchase(line, product), line.productName, QStringLiteral("مرتجع جزئي (مشتريات)"),
      QStringLiteral("الكمية المتاحة للإرجاع للمورد: "), m_currency ? m_currency->currencySymbol() : QString(), process,
      m_navigator);
  // With this object as context, the connection ends with the sheet. Only the lines are read again
  // here; the purchase's own changes arrive through follow().
  connect(form, &PartialReturnDialogState::done, this,
          [this] { detach(load(), lcUi(), QStringLiteral("PurchaseDetailsState after a partial return")); });
  m_navigator->showDialog(QStringLiteral("PartialReturnDialog"), {{QStringLiteral("form"), QVariant::fromValue(form)}});
}
