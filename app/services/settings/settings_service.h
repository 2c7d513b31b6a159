#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "services/documents/blocks/document_settings.h"

class AuthService;
class SharedSettingsService;
class KeyValueStore;

// The user's preferences for display, printing, stock and the point of sale, one observable each, named after the
// key it is stored under. Each is kept as text in the key-value store and mirrored into the store's rows of the
// backend table `system_settings`, so every device of a store shares them.
//
// - init() reads the local values (and the backend's, when a store is already signed in).
// - When a store becomes known (sign-in, or start-up with a kept session), the values that did not reach its
//   backend are sent first, then every preference is read from the backend again: a second device of the store
//   takes the owner's choices at its sign-in.
// - A setter changes the observable at once and stores the value locally; while a store is signed in it also
//   upserts the store's row. A value the backend did not take is remembered (in the key-value store, with its
//   store) and sent at the next sign-in of that store or the next sendUnsent(); each sync cycle sends those and reads
//   the store's values again (exchangeWithStore), so another device's change shows after the next cycle.
// - The store's business rules (stock, printing, the point of sale) change only with the right "settings"; the
//   display preferences with any account of the store. A change refused here, or by the backend (whose value then
//   comes back to this device), is told by changeRefused, never sent again.
// - A value read back that is not of its kind (letters where a number belongs) takes the preference's default.
// - The device's own preferences (the receipt printer, its paper size and the privacy mode) stay on this device:
//   they are neither sent to the store's rows nor taken from them.
class APP_EXPORT SettingsService : public QObject, public DocumentSettingsSource {
  Q_OBJECT
  Q_PROPERTY(bool is24Hour READ is24Hour NOTIFY is24HourChanged)
  Q_PROPERTY(bool isPrivacyModeEnabled READ isPrivacyModeEnabled NOTIFY isPrivacyModeEnabledChanged)
  Q_PROPERTY(int lowStockThreshold READ lowStockThreshold NOTIFY lowStockThresholdChanged)
  Q_PROPERTY(QString summaryPeriod READ summaryPeriod NOTIFY summaryPeriodChanged)
  Q_PROPERTY(bool isFirstRun READ isFirstRun NOTIFY isFirstRunChanged)
  Q_PROPERTY(QString posSortOption READ posSortOption NOTIFY posSortOptionChanged)
  Q_PROPERTY(double a4FontSize READ a4FontSize NOTIFY a4FontSizeChanged)
  Q_PROPERTY(bool allowNegativeStock READ allowNegativeStock NOTIFY allowNegativeStockChanged)
  Q_PROPERTY(bool pdfBoldFont READ pdfBoldFont NOTIFY pdfBoldFontChanged)
  Q_PROPERTY(bool showOutOfStockInPos READ showOutOfStockInPos NOTIFY showOutOfStockInPosChanged)
  Q_PROPERTY(bool showDeletedTransactions READ showDeletedTransactions NOTIFY showDeletedTransactionsChanged)
  Q_PROPERTY(
      bool isFloatingCalculatorEnabled READ isFloatingCalculatorEnabled NOTIFY isFloatingCalculatorEnabledChanged)
  Q_PROPERTY(QString thermalReceiptFooter READ thermalReceiptFooter NOTIFY thermalReceiptFooterChanged)
  Q_PROPERTY(QString posLayoutMode READ posLayoutMode NOTIFY posLayoutModeChanged)
  Q_PROPERTY(QString selectedThermalPrinter READ selectedThermalPrinter NOTIFY selectedThermalPrinterChanged)
  Q_PROPERTY(int thermalPaperSize READ thermalPaperSize NOTIFY thermalPaperSizeChanged)
  Q_PROPERTY(
      bool showCurrentBalanceInInvoice READ showCurrentBalanceInInvoice NOTIFY showCurrentBalanceInInvoiceChanged)
  Q_PROPERTY(bool mayChangeStoreSettings READ mayChangeStoreSettings NOTIFY mayChangeStoreSettingsChanged)

 public:
  static inline const QString kDefaultReceiptFooter = QStringLiteral("زيلمورا - Zelmora");

  // The preferences in their reading order; each name is also the key it is stored under.
  enum Preference {
    Is24Hour,
    IsPrivacyModeEnabled,
    LowStockThreshold,
    SummaryPeriod,
    IsFirstRun,
    PosSortOption,
    A4FontSize,
    AllowNegativeStock,
    PdfBoldFont,
    ShowOutOfStockInPos,
    ShowDeletedTransactions,
    IsFloatingCalculatorEnabled,
    ThermalReceiptFooter,
    PosLayoutMode,
    SelectedThermalPrinter,
    ThermalPaperSize,
    ShowCurrentBalanceInInvoice,
    PreferenceCount
  };

  SettingsService(KeyValueStore& store, SharedSettingsService& shared, AuthService& auth, QObject* parent = nullptr);

  // Reads every preference, in the order above; until then each holds its value before loading.
  QCoro::Task<void> init();
  // Sends the values that the signed-in store's backend has not taken yet.
  QCoro::Task<void> sendUnsent();
  // Sends what the store's backend has not taken, then reads the store's values again (a sync cycle's step).
  QCoro::Task<void> exchangeWithStore();

  // Whether the preference is one of the store's business rules, which need the right "settings".
  static bool isStoreSetting(Preference preference);
  // Whether the signed-in account may change the store's business rules.
  bool mayChangeStoreSettings() const;

  bool is24Hour() const { return m_values[Is24Hour].toBool(); }
  bool isPrivacyModeEnabled() const { return m_values[IsPrivacyModeEnabled].toBool(); }
  int lowStockThreshold() const { return m_values[LowStockThreshold].toInt(); }
  QString summaryPeriod() const { return m_values[SummaryPeriod].toString(); }
  bool isFirstRun() const { return m_values[IsFirstRun].toBool(); }
  QString posSortOption() const { return m_values[PosSortOption].toString(); }
  double a4FontSize() const { return m_values[A4FontSize].toDouble(); }
  bool allowNegativeStock() const { return m_values[AllowNegativeStock].toBool(); }
  bool pdfBoldFont() const { return m_values[PdfBoldFont].toBool(); }
  bool showOutOfStockInPos() const { return m_values[ShowOutOfStockInPos].toBool(); }
  bool showDeletedTransactions() const { return m_values[ShowDeletedTransactions].toBool(); }
  bool isFloatingCalculatorEnabled() const { return m_values[IsFloatingCalculatorEnabled].toBool(); }
  QString thermalReceiptFooter() const { return m_values[ThermalReceiptFooter].toString(); }
  QString posLayoutMode() const { return m_values[PosLayoutMode].toString(); }
  QString selectedThermalPrinter() const { return m_values[SelectedThermalPrinter].toString(); }
  int thermalPaperSize() const { return m_values[ThermalPaperSize].toInt(); }
  bool showCurrentBalanceInInvoice() const { return m_values[ShowCurrentBalanceInInvoice].toBool(); }

  // The toggles take the new value; they do not flip.
  Q_INVOKABLE void toggleTimeFormat(bool value) { change(Is24Hour, value); }
  Q_INVOKABLE void togglePrivacyMode(bool value) { change(IsPrivacyModeEnabled, value); }
  Q_INVOKABLE void setLowStockThreshold(int value) { change(LowStockThreshold, value); }
  Q_INVOKABLE void setSummaryPeriod(const QString& value) { change(SummaryPeriod, value); }
  Q_INVOKABLE void setFirstRunCompleted() { change(IsFirstRun, false); }
  Q_INVOKABLE void setPosSortOption(const QString& value) { change(PosSortOption, value); }
  Q_INVOKABLE void setA4FontSize(double value) { change(A4FontSize, value); }
  Q_INVOKABLE void toggleAllowNegativeStock(bool value) { change(AllowNegativeStock, value); }
  Q_INVOKABLE void togglePdfBoldFont(bool value) { change(PdfBoldFont, value); }
  Q_INVOKABLE void toggleShowOutOfStockInPos(bool value) { change(ShowOutOfStockInPos, value); }
  Q_INVOKABLE void toggleShowDeletedTransactions(bool value) { change(ShowDeletedTransactions, value); }
  Q_INVOKABLE void toggleFloatingCalculator(bool value) { change(IsFloatingCalculatorEnabled, value); }
  // Blank text brings back the default footer.
  Q_INVOKABLE void setThermalReceiptFooter(const QString& value);
  // "" means the system's print dialog; the name is kept without surrounding blanks.
  Q_INVOKABLE void setSelectedThermalPrinter(const QString& value) { change(SelectedThermalPrinter, value.trimmed()); }
  Q_INVOKABLE void setPosLayoutMode(const QString& value) { change(PosLayoutMode, value); }
  Q_INVOKABLE void setThermalPaperSize(int value) { change(ThermalPaperSize, value); }
  Q_INVOKABLE void toggleShowCurrentBalanceInInvoice(bool value) { change(ShowCurrentBalanceInInvoice, value); }

  // What documents and receipt printing read of the preferences.
  DocumentSettings documentSettings() const override;

  // Dates on screens (SmartFormatter's screen forms) after the 12/24-hour preference: "yyyy/MM/dd HH:mm" or
  // "yyyy/MM/dd hh:mm م", "HH:mm" or "hh:mm ص", and "yyyy/MM/dd".
  QString formatDateTime(const DateTime& dateTime) const;
  QString formatTime(const DateTime& dateTime) const;
  QString formatDateOnly(const DateTime& dateTime) const;

 signals:
  void is24HourChanged();
  void isPrivacyModeEnabledChanged();
  void lowStockThresholdChanged();
  void summaryPeriodChanged();
  void isFirstRunChanged();
  void posSortOptionChanged();
  void a4FontSizeChanged();
  void allowNegativeStockChanged();
  void pdfBoldFontChanged();
  void showOutOfStockInPosChanged();
  void showDeletedTransactionsChanged();
  void isFloatingCalculatorEnabledChanged();
  void thermalReceiptFooterChanged();
  void posLayoutModeChanged();
  void selectedThermalPrinterChanged();
  void thermalPaperSizeChanged();
  void showCurrentBalanceInInvoiceChanged();
  // The preferences of `store` were read from its backend after it became known.
  void storeLoaded(const QString& store);
  void mayChangeStoreSettingsChanged();
  // A change was refused, here or by the backend; `message` says why, in the user's words.
  void changeRefused(const QString& message);

 private:
  void change(Preference preference, const QVariant& value);
  void show(Preference preference, const QVariant& value);
  QCoro::Task<void> save(Preference preference, QString text);
  QCoro::Task<void> send(Preference preference);
  // After the backend refused the value: the store's value back on this device.
  QCoro::Task<void> takeStoreValue(Preference preference);
  // Reads every preference: the backend's value when the store has one (kept locally too), else the local one.
  QCoro::Task<void> load();
  // Follows the signed-in store: when one becomes known, sends what it has not taken, then reads it again.
  void followStore();
  QCoro::Task<void> storeBecameKnown();
  QStringList unsentKeys() const;
  void setUnsent(Preference preference, bool unsent);

  KeyValueStore& m_store;
  SharedSettingsService& m_shared;
  AuthService& m_auth;
  std::array<QVariant, PreferenceCount> m_values;
  // Bumped by every change, so a read that started before a change does not undo it.
  std::array<int, PreferenceCount> m_changes{};
  std::array<bool, PreferenceCount> m_sending{};
  std::array<bool, PreferenceCount> m_sendAgain{};
  QString m_signedInStore;
};
