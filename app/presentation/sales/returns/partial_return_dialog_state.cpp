/*
 * Holds the state of one partial return: the chosen unit, the typed text and the texts derived
 * from them. The arithmetic and the validation belong to m_form, which is asked anew on each read,
 * so changed() is enough to refresh what the dialog shows. Confirming goes from confirm() to
 * submit(), which turns the text into a valid quantity or a refusal and passes the quantity to
 * m_process through submitWrite.
 */
#include "presentation/sales/returns/partial_return_dialog_state.h"

#include <QPointer>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/formatters.h"
#include "presentation/frame/navigator.h"
#include "presentation/sales/pos/sales_controller.h"

// m_mode is read from m_form, so m_form must stay declared before it in the class: members are
// initialised in the order of declaration, not in the order written here.
PartialReturnDialogState::PartialReturnDialogState(ReturnableLine line, QString productName, QString title,
                                                   QString availableLabel, QString currencySymbol, Process process,
                                                   Navigator* navigator, QObject* parent)
    : DialogSubmission(parent),
      m_productName(std::move(productName)),
      m_title(std::move(title)),
      m_availableLabel(std::move(availableLabel)),
      m_form(std::move(line)),
      m_currencySymbol(std::move(currencySymbol)),
      m_process(std::move(process)),
      m_navigator(navigator),
      m_mode(m_form.initialMode()) {}

// The line is copied and never moved from, because several arguments read it and their order of
// evaluation is not fixed.
PartialReturnDialogState::PartialReturnDialogState(SaleItemModel line, std::optional<ProductModel> product,
                                                   QString currencySymbol, SalesController* sales, Navigator* navigator,
                                                   QObject* parent)
    : PartialReturnDialogState(
          ReturnableLine::ofSale(line, std::move(product)), line.productName, QStringLiteral("مرتجع جزئي (مبيعات)"),
          QStringLiteral("الكمية المتاحة للإرجاع: "), std::move(currencySymbol),
          [sales = QPointer<SalesController>(sales), line](PartialReturnForm::Confirmed confirmed) {
            // The guard turns null if the controller is destroyed while the dialog is open;
            // notWritten() then takes the place of the write.
            return sales ? sales->returns()->processItemPartialReturn(line, confirmed.unitMode, confirmed.lineQuantity)
                         : notWritten();
          },
          navigator, parent) {}

QString PartialReturnDialogState::cartonChoice() const {
  return QStringLiteral("بالـ ") + m_form.cartonLabel();
}

QString PartialReturnDialogState::pieceChoice() const {
  return QStringLiteral("بالـ ") + m_form.pieceLabel() + QStringLiteral(" (قطع)");
}

void PartialReturnDialogState::setInPieces(bool pieces) {
  const auto mode = pieces ? PartialReturnForm::Mode::BaseUnit : PartialReturnForm::Mode::SubUnit;
  // A line that is not sold by the carton has no second unit to switch to. On a real switch the
  // text starts again, because the same number would mean another amount: with 12 pieces to a
  // carton, "3" would drop from 36 pieces to 3.
  if (mode == m_mode || !cartonLine()) return;
  m_mode = mode;
  m_text = QStringLiteral("1");
  emit changed();
}

void PartialReturnDialogState::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  emit changed();
}

QString PartialReturnDialogState::available() const {
  return m_availableLabel + m_form.available(m_mode);
}

QString PartialReturnDialogState::fieldLabel() const {
  return inPieces() ? QStringLiteral("عدد القطع المراد إرجاعها") : QStringLiteral("الكمية المراد إرجاعها");
}

QString PartialReturnDialogState::estimate() const {
  if (PartialReturnForm::entered(m_text) <= 0) return {};
  return QStringLiteral("المبلغ المسترد المقدر: ") + SmartFormatter::format(m_form.estimate(m_mode, m_text)) + u' ' +
         m_currencySymbol;
}

void PartialReturnDialogState::confirm() {
  detach(submit(), lcUi(), QStringLiteral("PartialReturnDialog confirm"));
}

QCoro::Task<bool> PartialReturnDialogState::submit() {
  // Tested before the quantity, so a second press during a running write neither starts another
  // nor shows a refusal.
  if (busy()) co_return false;
  const std::optional<PartialReturnForm::Confirmed> confirmed = m_form.confirm(m_mode, m_text);
  if (!confirmed) {
    const QString message = m_form.refusal(m_mode);
    // The signal reaches whoever listens to the dialog even when there is no navigator to show the
    // snackbar.
    emit refused(message);
    if (m_navigator) {
      SnackbarRequest request;
      request.title = QStringLiteral("خطأ في الكمية");
      request.message = message;
      request.tone = SnackbarRequest::Tone::Error;
      request.tinted = true;
      m_navigator->showSnackbar(request);
    }
    co_return false;
  }
  if (!m_process) co_return false;
  // The process and the quantity are copied into the closure, so the write keeps the confirmed
  // figure even if the text or the unit changes while it runs.
  Write returning = [process = m_process, quantity = *confirmed] { return process(quantity); };
  // GCC 12: named first.
  QCoro::Task<bool> submitted = submitWrite(std::move(returning));
  co_return co_await std::move(submitted);
}
