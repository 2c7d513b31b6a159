#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class DeviceService;
class SettingsService;
class ThemeService;

// The display, point-of-sale and printing preferences as the screen shows them: each row's texts from the current
// values, and the choices of its dialogs with their messages. The switches call the services' setters themselves
// (`settings`, `theme`); every value lives there, so a change shows everywhere at once.
class APP_EXPORT DisplayPreferencesState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* settings READ settingsObject CONSTANT)
  Q_PROPERTY(QObject* theme READ themeObject CONSTANT)
  Q_PROPERTY(QString layoutModeText READ layoutModeText NOTIFY valuesChanged)
  Q_PROPERTY(QString timeFormatText READ timeFormatText NOTIFY valuesChanged)
  Q_PROPERTY(QString lowStockText READ lowStockText NOTIFY valuesChanged)
  Q_PROPERTY(QString a4FontSizeText READ a4FontSizeText NOTIFY valuesChanged)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY valuesChanged)
  Q_PROPERTY(QString footerText READ footerText NOTIFY valuesChanged)
  Q_PROPERTY(QString printerText READ printerText NOTIFY valuesChanged)
  Q_PROPERTY(QString paperSizeText READ paperSizeText NOTIFY valuesChanged)
  Q_PROPERTY(QString paperChipText READ paperChipText NOTIFY valuesChanged)
  Q_PROPERTY(QString prefixText READ prefixText NOTIFY valuesChanged)
  // The layout dialog's options: maps with "value", "title", "description" and "icon".
  Q_PROPERTY(QVariantList layoutOptions READ layoutOptions CONSTANT)

 public:
  // With the registered services.
  explicit DisplayPreferencesState(QObject* parent = nullptr);
  DisplayPreferencesState(SettingsService* settings, ThemeService* theme, DeviceService* device, Navigator* navigator,
                          QObject* parent = nullptr);

  QObject* settingsObject() const;
  QObject* themeObject() const;
  QString layoutModeText() const;
  QString timeFormatText() const;
  QString lowStockText() const;
  QString a4FontSizeText() const;
  QString balanceText() const;
  QString footerText() const;
  QString printerText() const;
  QString paperSizeText() const;
  QString paperChipText() const;
  QString prefixText() const;
  static QVariantList layoutOptions();

  // The paper option shown selected: its own size, and 58 also for a stored 57.
  Q_INVOKABLE bool paperSizeSelected(int size) const;

  Q_INVOKABLE void chooseLayoutMode(const QString& mode);
  Q_INVOKABLE void saveLowStockThreshold(int value);
  Q_INVOKABLE void saveA4FontSize(double value);
  // Blank (or blanks only) saves the default footer.
  Q_INVOKABLE void saveFooter(const QString& text);
  // "" is the system's print dialog.
  Q_INVOKABLE void choosePrinter(const QString& name);
  Q_INVOKABLE void choosePaperSize(int size);
  // The prefix is given on the owner's device screen; this only says so.
  Q_INVOKABLE void showPrefixNote();

 signals:
  void valuesChanged();

 private:
  void showSuccess(const QString& title, const QString& message);

  QPointer<SettingsService> m_settings;
  QPointer<ThemeService> m_theme;
  QPointer<DeviceService> m_device;
};
