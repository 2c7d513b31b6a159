/*
 * Checks that theme and currency choices survive a restart. A restart is played by destroying the
 * store and service at the end of a block and opening new ones on the same file, so what the
 * second block reads has to come from disk. Each test gets its own temporary folder, which keeps
 * choices from leaking into the next test.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/key_value_store.h"
#include "services/settings/currency_service.h"
#include "services/settings/theme_service.h"

// The theme and the currency, kept on this device only, on a real preferences file read again as after a restart.
class DisplayPreferencesTest : public QObject {
  Q_OBJECT

 private slots:
  // Replacing the pointer also deletes the previous test's folder, so the first-start defaults
  // hold whatever the order of tests.
  void init() { m_folder = std::make_unique<QTemporaryDir>(); }

  void aFirstStartIsLightInEgyptianPounds() {
    KeyValueStore preferences(file());
    QVERIFY(!ThemeService(preferences).isDarkMode());
    CurrencyService currency(preferences);
    QCOMPARE(currency.currencySymbol(), QStringLiteral("ج.م"));
    QCOMPARE(currency.currencyCode(), QStringLiteral("EGP"));
  }

  void theThemeSwitchesAndIsKept() {
    {
      // The block ends before the file is opened again, so two stores never have it open at once.
      KeyValueStore preferences(file());
      ThemeService theme(preferences);
      QSignalSpy changes(&theme, &ThemeService::isDarkModeChanged);
      theme.switchTheme();
      QVERIFY(theme.isDarkMode());
      QCOMPARE(changes.size(), 1);
    }
    {
      KeyValueStore preferences(file());
      ThemeService theme(preferences);
      QVERIFY(theme.isDarkMode());
      theme.switchTheme();
      QVERIFY(!theme.isDarkMode());
    }
    KeyValueStore preferences(file());
    // Switching back writes the text "false"; the key is not removed.
    QCOMPARE(preferences.value(QStringLiteral("isDarkMode")).toString(), QStringLiteral("false"));
    QVERIFY(!ThemeService(preferences).isDarkMode());
  }

  void theCurrencyIsKeptAsGiven() {
    {
      KeyValueStore preferences(file());
      CurrencyService currency(preferences);
      QSignalSpy changes(&currency, &CurrencyService::currencyChanged);
      currency.updateCurrency(QStringLiteral("$"), QStringLiteral("USD"));
      QCOMPARE(changes.size(), 1);
    }
    KeyValueStore preferences(file());
    CurrencyService currency(preferences);
    QCOMPARE(currency.currencySymbol(), QStringLiteral("$"));
    QCOMPARE(currency.currencyCode(), QStringLiteral("USD"));
    currency.updateCurrency(QStringLiteral("د.ك"), QStringLiteral("XYZ"));  // not tied to the list
    // A second service on the same store sees the new code at once, without reopening the file.
    QCOMPARE(CurrencyService(preferences).currencyCode(), QStringLiteral("XYZ"));
  }

  void thePickerListsTheCurrenciesInOrder() {
    const QList<CurrencyInfo>& list = CurrencyService::currencies();
    QCOMPARE(list.size(), 23);
    QCOMPARE(list.first().code, QStringLiteral("EGP"));
    QCOMPARE(list.at(1).symbol, QStringLiteral("ر.س"));
    // Positions count from 0, so adding or moving a currency shifts these checks.
    QCOMPARE(list.at(17).name, QStringLiteral("أوقية موريتانية"));
    QCOMPARE(list.last().symbol, QStringLiteral("₺"));
    KeyValueStore preferences(file());
    // The same list as variant maps, read by field name.
    const QVariantList forScreens = CurrencyService(preferences).currencyList();
    QCOMPARE(forScreens.size(), 23);
    QCOMPARE(forScreens.at(20).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("دولار أمريكي"));
  }

 private:
  // Gives one path throughout a test, which is what lets a reopened store find the earlier values.
  QString file() const { return m_folder->filePath(QStringLiteral("preferences.ini")); }

  std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(DisplayPreferencesTest)
#include "tst_display_preferences.moc"
