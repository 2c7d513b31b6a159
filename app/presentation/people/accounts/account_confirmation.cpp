/*
 * Holds a confirmation's texts and runs its write through DialogSubmission when the user confirms.
 */
#include "presentation/people/accounts/account_confirmation.h"

#include <QPointer>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/people/accounts/person_account_controller.h"

AccountConfirmation::AccountConfirmation(Texts texts, Write write, QObject* parent)
    : DialogSubmission(parent), m_texts(std::move(texts)), m_write(std::move(write)) {}

// The message is read from the account at once, so `account` must not be null here. The write
// holds it weakly: an account closed while the dialog is open gives notWritten() instead of a call
// on a deleted object.
AccountConfirmation* AccountConfirmation::deletion(PersonAccountController* account, QString title, QString icon) {
  return new AccountConfirmation({std::move(title), account->deleteConfirmationText(), QStringLiteral("حذف نهائياً"),
                                  QStringLiteral("تراجع"), std::move(icon)},
                                 [account = QPointer<PersonAccountController>(account)] {
                                   return account ? account->deletePerson() : notWritten();
                                 });
}

void AccountConfirmation::confirm() {
  // QML does not wait for the result, so the task is detached under a name for the log; callers
  // that need the outcome await submit().
  detach(submit(), lcUi(), QStringLiteral("AccountConfirmation confirm"));
}

QCoro::Task<bool> AccountConfirmation::submit() {
  return submitWrite(m_write);
}
