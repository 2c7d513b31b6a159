#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <optional>
#include <utility>

#include "app_export.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "presentation/frame/row_list_model.h"

class AuthService;
class CurrencyService;
class FinanceController;
class Navigator;
class SettingsService;

// The cash vault screen over FinanceController, which keeps the rows, the figures and the period: the balance card
// and the period's money in and out, the five period chips by calendar days, the rows grouped by day with their
// titles and signs, the add-income sheet (IncomeForm), the breakdown by label, and privacy mode, which masks
// every amount and keeps the breakdown shut.
class APP_EXPORT VaultViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool privacy READ privacy NOTIFY changed)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
  Q_PROPERTY(QString incomeText READ incomeText NOTIFY changed)
  Q_PROPERTY(QString expenseText READ expenseText NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool periodSet READ periodSet NOTIFY changed)
  // The chip whose days the period covers ("today", "yesterday", "last7", "last30", "month"); empty for none.
  Q_PROPERTY(QString activeChip READ activeChip NOTIFY changed)
  Q_PROPERTY(bool canAddIncome READ canAddIncome NOTIFY changed)
  // In group order, rows with "group", "label", "detail", "creator", "amount", "time", "incoming" and "archived".
  Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)

 public:
  // A row's title as the list shows it.
  struct Title {
    QString label;
    QString detail;
  };

  explicit VaultViewState(QObject* parent = nullptr);
  VaultViewState(FinanceController* finance, SettingsService* settings, CurrencyService* currency, AuthService* auth,
                 Navigator* navigator, QObject* parent = nullptr);
  ~VaultViewState() override;

  void classBegin() override {}
  // The controller reloads once the screen is built.
  void componentComplete() override;

  bool loading() const;
  bool privacy() const;
  QString balanceText() const;
  QString incomeText() const;
  QString expenseText() const;
  QString countText() const;
  bool periodSet() const;
  QString activeChip() const;
  bool canAddIncome() const;
  QAbstractItemModel* rows() { return &m_rows; }

  // The period of a chip at `today`: its first and last whole days.
  static std::pair<QDate, QDate> chipDays(const QString& chip, QDate today);
  // The group of a row of `day` at `today`.
  static QString groupLabel(QDate day, QDate today);
  static Title titleOf(const VaultTransactionModel& row);

  Q_INVOKABLE void openFilter();
  Q_INVOKABLE void choosePeriod(const QString& chip);
  Q_INVOKABLE void clearPeriod();
  Q_INVOKABLE void pickRange();
  Q_INVOKABLE void openIncome();
  // The breakdown sheet; nothing in privacy mode.
  Q_INVOKABLE void openBreakdown();
  // "income" and "expense": lists of maps with "label", "icon", "amount", "share" (0 to 1, for the bar) and
  // "shareText"; "incomeTotal" and "expenseTotal".
  Q_INVOKABLE QVariantMap breakdown() const;
  Q_INVOKABLE void printReport();
  Q_INVOKABLE void printThermal(int index);
  Q_INVOKABLE void printReceipt(int index);

  QCoro::Task<> askRange();

 signals:
  void changed();

 private:
  QString money(double value) const;
  void rebuild();

  QPointer<FinanceController> m_finance;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<AuthService> m_auth;
  QPointer<Navigator> m_navigator;
  QList<VaultTransactionModel> m_shown;
  RowListModel m_rows{{"group", "label", "detail", "creator", "amount", "time", "incoming", "archived"}};
};
