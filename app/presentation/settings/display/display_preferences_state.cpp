/*
 * Turns the stored preferences into the Arabic texts of the settings rows and writes the dialogs'
 * choices back. No value is kept here: the getters read the services on each call, and the setters
 * only pass values on. The way back to the screen is a signal: a service property changes, the
 * constructor's connections emit valuesChanged(), and the bound texts are read again. Without a
 * settings service the getters fall back to defaults and the setters do nothing.
 */
#include "presentation/settings/display/display_preferences_state.h"

#include <QLocale>
#include <QMetaMethod>
#include <QMetaProperty>

#include "services/devices/device_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/theme_service.h"

namespace {
// Plain UTF-8 pointers into string literals, so the table needs no construction at start-up;
// layoutOptions() converts them for QML.
struct LayoutOption {
  const char* value;
  const char* title;
  const char* description;
  const char* icon;
};

// The dialog receives the options in this order. `value` is what the dialog's choice stores as the
// layout mode, so it must keep the spelling layoutModeText() tests; "grid3" is covered there by
// the final return.
const LayoutOption kLayoutOptions[] = {
    {"grid3", "شبكة قياسية (3 أعمدة)", "النمط المتوازن الافتراضي لنقطة البيع", "\ue8f0"},
    {"grid2", "شبكة كبيرة (2 أعمدة)", "بطاقات كبيرة بوضوح عالي للأسعار والأسماء", "\ue9b0"},
    {"grid4", "شبكة دقيقة (4 أعمدة)", "عرض أكبر عدد ممكن من البطاقات في الشاشة", "\ue3ec"},
    {"list", "قائمة طولية", "عرض كقائمة أفقية ممتدة مع تفاصيل الفئة والوحدة", "\ue896"},
};
}  // namespace

DisplayPreferencesState::DisplayPreferencesState(SettingsService* settings, ThemeService* theme, DeviceService* device,
                                                 Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent), m_settings(settings), m_theme(theme), m_device(device) {
  // Every preference's change signal moves the rows' texts.
  const QMetaMethod changed = metaObject()->method(metaObject()->indexOfSignal("valuesChanged()"));
  if (m_settings) {
    const QMetaObject* meta = m_settings->metaObject();
    // Starting at propertyOffset() skips inherited properties such as objectName. Walking the
    // meta-object means that a preference added to the service with a notify signal is picked up
    // without a change here.
    for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index)
      if (meta->property(index).hasNotifySignal())
        connect(m_settings, meta->property(index).notifySignal(), this, changed);
  }
  // The invoice prefix belongs to the device service, so the loop over the settings does not cover
  // it. The theme needs no connection, as none of these texts reads it.
  if (m_device) connect(m_device, &DeviceService::devicePrefixChanged, this, &DisplayPreferencesState::valuesChanged);
}

QObject* DisplayPreferencesState::settingsObject() const {
  return m_settings;
}

QObject* DisplayPreferencesState::themeObject() const {
  return m_theme;
}

// An empty or unknown mode reads as the standard three-column grid, the same as "grid3".
QString DisplayPreferencesState::layoutModeText() const {
  const QString mode = m_settings ? m_settings->posLayoutMode() : QString();
  if (mode == QLatin1String("list")) return QStringLiteral("قائمة (تفاصيل كاملة)");
  if (mode == QLatin1String("grid2")) return QStringLiteral("شبكة كبيرة (2 أعمدة)");
  if (mode == QLatin1String("grid4")) return QStringLiteral("شبكة دقيقة (4 أعمدة)");
  return QStringLiteral("شبكة قياسية (3 أعمدة)");
}

QString DisplayPreferencesState::timeFormatText() const {
  return m_settings && m_settings->is24Hour() ? QStringLiteral("نظام 24 ساعة") : QStringLiteral("نظام 12 ساعة (ص/م)");
}

QString DisplayPreferencesState::lowStockText() const {
  return QString::number(m_settings ? m_settings->lowStockThreshold() : 0) + QStringLiteral(" قطع");
}

// The C locale keeps Latin digits and a decimal point whatever the system's language; a size of 12
// shows as "12.0".
QString DisplayPreferencesState::a4FontSizeText() const {
  return QLocale::c().toString(m_settings ? m_settings->a4FontSize() : 0.0, 'f', 1);
}

QString DisplayPreferencesState::balanceText() const {
  return m_settings && m_settings->showCurrentBalanceInInvoice()
             ? QStringLiteral("يعرض الرصيد الفعلي المتبقي على العميل حالياً")
             : QStringLiteral("يعرض الرصيد التاريخي المجمد وقت إصدار الفاتورة");
}

QString DisplayPreferencesState::footerText() const {
  const QString footer = m_settings ? m_settings->thermalReceiptFooter() : QString();
  return footer.isEmpty() ? SettingsService::kDefaultReceiptFooter : footer;
}

QString DisplayPreferencesState::printerText() const {
  const QString printer = m_settings ? m_settings->selectedThermalPrinter() : QString();
  return printer.isEmpty() ? QStringLiteral("الطباعة عبر نافذة النظام (تلقائي)") : printer;
}

// Any stored width other than 80 gets the 58 mm text, so a stored 57 reads as 58 here, while
// paperChipText() prints the stored number itself.
QString DisplayPreferencesState::paperSizeText() const {
  return m_settings && m_settings->thermalPaperSize() == 80 ? QStringLiteral("80 مم (طابعات الكاشير الثابتة)")
                                                            : QStringLiteral("58 مم (طابعات البلوتوث والمحمولة)");
}

QString DisplayPreferencesState::paperChipText() const {
  return QString::number(m_settings ? m_settings->thermalPaperSize() : 0) + QStringLiteral(" مم");
}

// Trimmed first, so a prefix made of blanks counts as none.
QString DisplayPreferencesState::prefixText() const {
  const QString prefix = m_device ? m_device->devicePrefixText().trimmed() : QString();
  return prefix.isEmpty() ? QStringLiteral("بدون بادئة (تتم إدارتها بواسطة المالك)") : prefix;
}

QVariantList DisplayPreferencesState::layoutOptions() {
  QVariantList options;
  for (const LayoutOption& option : kLayoutOptions)
    options << QVariantMap{{QStringLiteral("value"), QString::fromUtf8(option.value)},
                           {QStringLiteral("title"), QString::fromUtf8(option.title)},
                           {QStringLiteral("description"), QString::fromUtf8(option.description)},
                           {QStringLiteral("icon"), QString::fromUtf8(option.icon)}};
  return options;
}

// With 57 stored, asking for 58 gives true and asking for 80 gives false. Without settings the
// stored width counts as 0, and neither option is selected.
bool DisplayPreferencesState::paperSizeSelected(int size) const {
  const int stored = m_settings ? m_settings->thermalPaperSize() : 0;
  return stored == size || (size == 58 && stored == 57);
}

// Shows no message: the row's own text changes once the setting's notify signal comes round
// through valuesChanged(). The low-stock and font-size setters below work the same way.
void DisplayPreferencesState::chooseLayoutMode(const QString& mode) {
  if (m_settings) m_settings->setPosLayoutMode(mode);
}

void DisplayPreferencesState::saveLowStockThreshold(int value) {
  if (m_settings) m_settings->setLowStockThreshold(value);
}

void DisplayPreferencesState::saveA4FontSize(double value) {
  if (m_settings) m_settings->setA4FontSize(value);
}

void DisplayPreferencesState::saveFooter(const QString& text) {
  if (!m_settings) return;
  m_settings->setThermalReceiptFooter(text);
  showSuccess(QStringLiteral("نجاح"), QStringLiteral("تم حفظ نص تذييل الفاتورة الحرارية بنجاح"));
}

void DisplayPreferencesState::choosePrinter(const QString& name) {
  if (!m_settings) return;
  m_settings->setSelectedThermalPrinter(name);
  // Read back from the service, so the message names the printer as it is now stored rather than
  // as it was passed in.
  const QString chosen = m_settings->selectedThermalPrinter();
  showSuccess(QStringLiteral("تم الحفظ"),
              chosen.isEmpty() ? QStringLiteral("تم تعيين الطباعة التلقائية عبر نافذة النظام")
                               : QStringLiteral("تم اختيار ") + chosen + QStringLiteral(" كطابعة حرارية افتراضية"));
}

void DisplayPreferencesState::choosePaperSize(int size) {
  if (!m_settings) return;
  m_settings->setThermalPaperSize(size);
  showSuccess(QStringLiteral("تم التحديث"), QStringLiteral("تم تعيين مقاس الفاتورة الحرارية: %1 مم").arg(size));
}

// Changes nothing; it tells the user where the prefix is edited.
void DisplayPreferencesState::showPrefixNote() {
  show(SnackbarRequest{QStringLiteral("ملاحظة"),
                       QStringLiteral("تعديل بادئة الفواتير يتم حصرياً من خلال شاشة إدارة الأجهزة الخاصة بمالك المتجر."),
                       SnackbarRequest::Tone::Info});
}

void DisplayPreferencesState::showSuccess(const QString& title, const QString& message) {
  show(SnackbarRequest{title, message, SnackbarRequest::Tone::Success});
}
