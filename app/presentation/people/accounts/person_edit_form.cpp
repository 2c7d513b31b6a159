/*
 * Backs the edit sheet of a customer or supplier. The two factories give the texts for each kind,
 * the constructor copies the person's fields out of the account, and save() starts submit()
 * without waiting for it. submit() does the early checks and hands updatePerson() to the inherited
 * submitWrite().
 */
#include "presentation/people/accounts/person_edit_form.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "presentation/people/accounts/person_account_controller.h"

PersonEditForm::Kind PersonEditForm::customer() {
  return {QStringLiteral("تعديل بيانات العميل"), QStringLiteral("الاسم الكامل"), QStringLiteral("#10B981"), {}};
}

// Only this kind sets emptyRefusal, which switches on the empty-field check in submit().
PersonEditForm::Kind PersonEditForm::supplier() {
  return {QStringLiteral("تعديل بيانات المورد"), QStringLiteral("اسم المورد"), QStringLiteral("#0EA5E9"),
          QStringLiteral("يرجى ملء الحقول المطلوبة")};
}

PersonEditForm::PersonEditForm(Kind kind, PersonAccountController* account, Navigator* navigator, QObject* parent)
    : DialogSubmission(parent), m_kind(std::move(kind)), m_account(account), m_navigator(navigator) {
  if (!account) return;
  m_name = account->person().name;
  m_phone = account->person().phone;
  m_address = account->person().address.value_or(QString());
}

void PersonEditForm::save(const QString& name, const QString& phone, const QString& address) {
  detach(submit(name, phone, address), lcUi(), QStringLiteral("PersonEditForm save"));
}

QCoro::Task<bool> PersonEditForm::submit(QString name, QString phone, QString address) {
  // m_account is a QPointer, so it reads as null once the account's controller is deleted.
  if (!m_account || busy()) co_return false;
  if (!m_kind.emptyRefusal.isEmpty() && (name.isEmpty() || phone.isEmpty())) {
    if (m_navigator) {
      SnackbarRequest request;
      request.title = QStringLiteral("خطأ");
      request.message = m_kind.emptyRefusal;
      request.tone = SnackbarRequest::Tone::Error;
      m_navigator->showSnackbar(request);
    }
    co_return false;
  }
  // The closure holds its own guarded pointer and copies of the texts, and ends in notWritten() if
  // the account is gone when it runs.
  Write edit = [account = m_account, name, phone, address] {
    return account ? account->updatePerson(name, phone, address) : notWritten();
  };
  // GCC 12: named first.
  QCoro::Task<bool> submitted = submitWrite(std::move(edit));
  co_return co_await std::move(submitted);
}
