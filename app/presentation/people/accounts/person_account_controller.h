#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/screen_controller.h"
#include "services/rules/account_statement.h"

class LocalRepository;
class Navigator;
class SettingsService;

// What every person's account works with, a customer's and a supplier's alike. Only the repository is required.
struct AccountServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  // Whether the signed-in account holds a permission; without it every write is refused.
  std::function<bool(const QString& permission)> may;
  Navigator* navigator = nullptr;
};

// What a customer's and a supplier's account share: the person and its balance as stored, the ledger rows (listed
// above 0.001 in magnitude, every one counted in the totals and the statement), total paid, the one rule for
// overlapping loads, ledger rows written with the store's figures, archiving a row no invoice owns, the person's
// edit and deletion, and the statement. Each kind adds its invoices (`readInvoices`) and its texts (`Kind`).
class APP_EXPORT PersonAccountController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(double currentBalance READ currentBalance NOTIFY accountChanged)
  Q_PROPERTY(double totalPaid READ totalPaid NOTIFY accountChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)

 public:
  // What differs by the kind of person.
  struct Kind {
    bool isCustomer = true;
    QString component;   // the log lines' prefix
    QStringList tables;  // the tables whose changes reload the account
    // The right of the kind's trade (payments, returns, the person's record), and its refusal.
    QString tradeRight;
    QString tradeRefusal;
    QString vaultRefusal;
    QString updated;  // the edit's success message
    QString deleted;  // the deletion's success message
  };

  ~PersonAccountController() override;

  // Start: the first load and the reload when the archived rows are shown or hidden.
  void onInit();
  // Reloads the account; never fails (a failure is logged and shown). With `recalculateBalance` the balance is
  // recalculated from the store first. Of overlapping loads the last one started shows its result.
  QCoro::Task<> fetchData(bool recalculateBalance = true);

  // The rows listed: above 0.001 in magnitude.
  const QList<VaultTransactionModel>& transactions() const { return m_transactions; }
  const PersonModel& person() const { return m_person; }
  double currentBalance() const { return m_person.balance; }
  double totalPaid() const { return m_totalPaid; }
  bool isLoading() const { return isBusyWith(Work::Reading); }

  // An entry of the account's dialogs: "payment", "discount" or (a customer's) "debt"; true when written. The date
  // is that of a payment or a debt increase.
  virtual QCoro::Task<bool> writeEntry(QString kind, double amount, QString notes, DateTime date) = 0;

  // A row that an invoice owns is changed only by that invoice's return or cancellation.
  QCoro::Task<bool> deleteTransaction(VaultTransactionModel row);
  // What the account's screens offer, by the same rules the operations check, so that no button is offered that is
  // then always refused: archiving this row (live, owned by no invoice, with the right "vault"), the kind's trade
  // (payments, returns, cancelling an invoice, editing the person) and the vault's (deleting the person).
  bool canArchive(const VaultTransactionModel& row) const;
  bool canTrade() const { return holds(m_kind.tradeRight); }
  bool canManageVault() const;
  QString deleteConfirmationText() const;

  // The person edited (a name blank after trimming refused) or deleted (archived, refused with the figure while a
  // balance remains; its invoices stay and keep it by id); the record changes here only after the store took it.
  // True when written.
  QCoro::Task<bool> updatePerson(QString name, QString phone, QString address);
  QCoro::Task<bool> deletePerson();

  // The statement of the whole history, or of a period, from the loaded lists.
  AccountStatement statement(const std::optional<Period>& period) const;
  double calculateBalanceBefore(const DateTime& moment) const;
  // The person as stored now, for a print (the one on screen when the store has none).
  QCoro::Task<std::optional<PersonModel>> storedPerson();

 signals:
  void accountChanged();
  void selectionChanged();
  // The person was deleted: its screens close.
  void personDeleted();

 protected:
  PersonAccountController(AccountServices services, PersonModel person, Kind kind, QObject* parent);

  // Reads the kind's own lists for a load; the function returned shows them, and runs only when the load is the
  // newest to finish (built outside the coroutine for GCC 12).
  virtual QCoro::Task<std::function<void()>> readInvoices(QString personId, bool includeDeleted) = 0;
  virtual QList<StatementItemModel> statementItems() const = 0;
  virtual QList<StatementReturnModel> statementReturns() const = 0;
  // Whether an invoice owns the row (so only that invoice's return or cancellation changes it).
  virtual bool ownedByInvoice(const VaultTransactionModel& row) const = 0;

  bool holds(const QString& permission) const { return m_may && m_may(permission); }
  // Checks the permission in the operation; a refusal is shown.
  bool allowed(const QString& permission);
  bool mayTrade() { return allowed(m_kind.tradeRight); }
  // The amount through the money module (finite, above 0, bounded, rounded); a refusal is shown.
  std::optional<double> checkedAmount(double amount);
  // Writes a payment, discount or debt row of the person (its balance before and after taken from the store inside
  // the write, its creator named by the repository), and waits for the account's reload; throws what the store
  // refused.
  QCoro::Task<VaultTransactionModel> writeLedgerRow(QString type, QString title, double amount, DateTime date);
  // A whole invoice given back in one transaction of the store by `returning` (which throws what the store refused):
  // the account reloads and the success is shown; a refusal shows its reason.
  QCoro::Task<bool> returnWhole(std::optional<QString> invoiceId, std::function<QCoro::Task<>(QString)> returning);
  // After a write: the account's reload of what the write changed has ended.
  QCoro::Task<> afterWrite();

  LocalRepository& m_repository;
  SettingsService* m_settings;
  Navigator* m_navigator;
  PersonModel m_person;
  QList<VaultTransactionModel> m_ledger;  // every row read, for the totals and the statement

 private:
  void calculateTotalPaid();

  std::function<bool(const QString&)> m_may;
  Kind m_kind;
  LoadOrder m_loads;
  QList<VaultTransactionModel> m_transactions;
  double m_totalPaid = 0;
};

// Adds the invoice to the selection, or takes it out when it is there (by id).
template <typename Invoice>
void toggleSelected(QList<Invoice>& selection, const Invoice& invoice) {
  const auto found = std::find_if(selection.begin(), selection.end(),
                                  [&invoice](const Invoice& selected) { return selected.id == invoice.id; });
  if (found != selection.end())
    selection.erase(found);
  else
    selection << invoice;
}
