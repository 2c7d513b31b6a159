#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"

// The vault-row types the repository writes or reads specially, and how a row moves its person's balance.
// One table of signed amounts is both the cash box and every person's ledger: money into the box is positive.
// A customer's balance is what the customer owes the store, a supplier's what the store owes the supplier, so a
// row moves a customer's balance by minus its amount and a supplier's by plus its amount (the ledger sign),
// except the two debt types, which move it by their magnitude.
namespace VaultLedger {

inline const QString kExpense = QStringLiteral("expense");
inline const QString kDiscount = QStringLiteral("discount");
inline const QString kDebtIncrease = QStringLiteral("debt_increase");
inline const QString kDebtDecrease = QStringLiteral("debt_decrease");
inline const QString kExtraDebt = QStringLiteral("extra_debt");

// The person types.
inline const QString kCustomer = QStringLiteral("customer");
inline const QString kSupplier = QStringLiteral("supplier");

// Whether a row moved money through the cash box. Discounts and debt adjustments change only a person's balance:
// every reader of the box (its balance, period totals, breakdown, figures, journal) counts by this one rule, and
// skips archived rows as well.
APP_EXPORT bool isCash(const QString& type);

// The change of the person's balance by one row, as the balance recalculation adds it up.
APP_EXPORT double balanceChange(const QString& type, double amount, bool isCustomer);

// The change written into a new row's balance snapshot: as balanceChange, except that a discount always lowers the
// balance by its magnitude. With the signs the writers use, both agree.
APP_EXPORT double snapshotChange(const QString& type, double amount, bool isCustomer);

// Gives a new person-linked row that has no snapshot yet its person's balance before and after it, starting from
// the person's stored balance unless the row names its own starting point. Without the person, nothing is set.
// Invoices and person-linked rows carry the person's balance before and after them; pulled or older records may lack
// it until the backfill fills it in.
APP_EXPORT bool lacksSnapshot(const QJsonObject& document);

APP_EXPORT void fillSnapshot(VaultTransactionModel& row, const std::optional<PersonModel>& person);

// How every ledger row, balance and card of a person reads, customer and supplier alike: by what it does to the
// person's balance (snapshotChange), never by its type or the sign the cash box keeps. What raises the balance
// reads "+" in the tone "raises", what lowers it "−" in the tone "lowers"; a balance above 0 (something is owed)
// is in the tone "raises", any other in "lowers". The screens' theme maps the two tones to its colours.
enum class Effect { Raises, Lowers };
inline const QString kRaisesTone = QStringLiteral("raises");
inline const QString kLowersTone = QStringLiteral("lowers");

APP_EXPORT Effect effectOf(const QString& type, double amount, bool isCustomer);
APP_EXPORT Effect effectOfBalance(double balance);
APP_EXPORT QString toneOf(Effect effect);
// The effect's sign, a blank and the magnitude as written ("+ 500", "− 500"), embedded left to right so that an
// Arabic line keeps the sign before the figure.
APP_EXPORT QString signedText(Effect effect, const QString& magnitude);

}  // namespace VaultLedger
