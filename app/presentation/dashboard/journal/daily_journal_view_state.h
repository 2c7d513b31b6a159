#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <memory>
#include <optional>

#include "app_export.h"
#include "presentation/dashboard/analytics/report_amounts.h"
#include "presentation/frame/row_list_model.h"

class CurrencyService;
class DailyJournal;
struct DailyJournalDay;
class LocalRepository;
class Navigator;
class PrintedReportDocuments;

// What the daily journal screen reads, prints and shows through; without a repository (no store yet) it shows nothing.
struct DailyJournalServices {
  LocalRepository* repository = nullptr;
  PrintedReportDocuments* documents = nullptr;
  SettingsService* settings = nullptr;
  CurrencyService* currency = nullptr;
  Navigator* navigator = nullptr;
};

// The daily journal screen over the journal's model: the day chosen (stepped by calendar days without bound, today,
// or picked between the earliest pickable day and 1 January 2035), the four figure cards, the four tabs with their
// counts and the rows of the tab chosen, and the day's document, which has nothing to print on an empty day. The
// chosen tab stays across days.
class APP_EXPORT DailyJournalViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dayChanged)
  Q_PROPERTY(bool isToday READ isToday NOTIFY dayChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
  Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
  Q_PROPERTY(bool canExport READ canExport NOTIFY dayChanged)
  // Maps with "title", "value", "subtitle" and "colour".
  Q_PROPERTY(QVariantList figureCards READ figureCards NOTIFY dayChanged)
  Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY dayChanged)
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  // Rows with "title", "badge", "badgeColour", "bookEntry", "line", "amount", "amountColour", "note", "noteColour" and
  // "accent".
  Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY tabChanged)

 public:
  static constexpr int kSalesTab = 0;
  static constexpr int kPurchasesTab = 1;
  static constexpr int kExpensesTab = 2;
  static constexpr int kVaultTab = 3;

  // Over the running application's services (startup/compose_dashboard.cpp).
  explicit DailyJournalViewState(QObject* parent = nullptr);
  DailyJournalViewState(DailyJournalServices services, QObject* parent);
  ~DailyJournalViewState() override;

  void classBegin() override {}
  // Loads today.
  void componentComplete() override;

  DailyJournal* journal() const { return m_journal.get(); }
  QString dateText() const;
  bool isToday() const;
  bool loading() const;
  bool exporting() const;
  bool canExport() const;
  QVariantList figureCards() const;
  QStringList tabTitles() const;
  int tab() const { return m_tab; }
  void setTab(int tab);
  QAbstractItemModel* rows() { return &m_rows; }
  QString emptyText() const;
  // The last day the picker offers; the first is the reports' earliest pickable day.
  static QDate latestPickableDay() { return QDate(2035, 1, 1); }

  Q_INVOKABLE void previousDay();
  Q_INVOKABLE void nextDay();
  Q_INVOKABLE void showToday();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void pickDate();
  Q_INVOKABLE void exportDay();

 signals:
  void dayChanged();
  void loadingChanged();
  void exportingChanged();
  void tabChanged();
  void rowsChanged();

 private:
  QString time(const DateTime& when) const;
  void showRows();
  // What is left to pay on an invoice, masked in privacy mode.
  QString remainingNote(double total, double paid) const;
  QList<QVariantMap> saleRows(const DailyJournalDay& day) const;
  QList<QVariantMap> purchaseRows(const DailyJournalDay& day) const;
  QList<QVariantMap> expenseRows(const DailyJournalDay& day) const;
  QList<QVariantMap> vaultRows(const DailyJournalDay& day) const;

  std::unique_ptr<DailyJournal> m_journal;
  QPointer<LocalRepository> m_repository;
  QPointer<Navigator> m_navigator;
  QPointer<SettingsService> m_settings;
  ReportAmounts m_amounts;
  std::optional<QDate> m_earliestDay;  // read when the picker first opens
  int m_tab = kSalesTab;
  RowListModel m_rows{
      {"title", "badge", "badgeColour", "bookEntry", "line", "amount", "amountColour", "note", "noteColour", "accent"}};
};
