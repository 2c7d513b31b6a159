import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The display, point-of-sale and printing preferences, in three sections. Every change goes straight to the
// settings or theme service and shows everywhere at once; the store's business rules only for an account with the
// right "settings".
Page {
    id: root

    signal closeRequested()

    DisplayPreferencesState { id: prefs }
    readonly property var settings: prefs.settings
    readonly property var theme: prefs.theme

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        Material.elevation: 0
        Material.background: AppTheme.panel
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c8"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.closeRequested()
        }
        Label {
            anchors.centerIn: parent
            text: "تفضيلات العرض والمخزون"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            y: 16
            width: Math.min(root.width - 32, 800)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            SettingsCard {
                title: "المظهر والوقت"
                SwitchTile {
                    objectName: "darkModeRow"
                    glyph: root.theme.isDarkMode ? "\ue51c" : "\ue518"
                    title: "الوضع الليلي"
                    subtitle: root.theme.isDarkMode ? "مفعل" : "معطل"
                    isOn: root.theme.isDarkMode
                    onSwitched: root.theme.switchTheme()
                }
                SwitchTile {
                    objectName: "timeFormatRow"
                    glyph: "\ue8b5"
                    title: "تنسيق الوقت"
                    subtitle: prefs.timeFormatText
                    isOn: root.settings.is24Hour
                    onSwitched: value => root.settings.toggleTimeFormat(value)
                }
                SwitchTile {
                    objectName: "calculatorRow"
                    glyph: "\uea5f"
                    title: "الآلة الحاسبة العائمة"
                    subtitle: "إظهار فقاعة آلة حاسبة سريعة تنقلية فوق التطبيق"
                    isOn: root.settings.isFloatingCalculatorEnabled
                    onSwitched: value => root.settings.toggleFloatingCalculator(value)
                }
            }

            SettingsCard {
                title: "المخزون ونقاط البيع"
                SwitchTile {
                    objectName: "negativeStockRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\ue1a1"
                    title: "البيع بالسالب"
                    subtitle: "السماح ببيع كمية أكبر من المتوفر بالمخزون"
                    isOn: root.settings.allowNegativeStock
                    onSwitched: value => root.settings.toggleAllowNegativeStock(value)
                }
                SwitchTile {
                    objectName: "outOfStockRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\ue8f4"
                    title: "إظهار المنتجات المنتهية"
                    subtitle: "عرض المنتجات التي نفدت من المخزون في نقطة البيع"
                    isOn: root.settings.showOutOfStockInPos
                    onSwitched: value => root.settings.toggleShowOutOfStockInPos(value)
                }
                SettingsTile {
                    objectName: "layoutModeRow"
                    glyph: "\ue9b0"
                    title: "نمط عرض المنتجات في نقطة البيع"
                    subtitle: prefs.layoutModeText
                    onClicked: Navigator.showDialog("LayoutModeDialog", { prefs: prefs })
                }
                SettingsTile {
                    objectName: "lowStockRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\ue7f4"
                    title: "تنبيه المخزون المنخفض"
                    subtitle: "تحديد الكمية التي يبدأ عندها التحذير"
                    trailing: Label { text: prefs.lowStockText; font.bold: true; font.pixelSize: 14; color: AppTheme.link }
                    onClicked: Navigator.showBottomSheet("StepperSheet", {
                        heading: "تنبيه المخزون المنخفض",
                        explanation: "اختر الكمية التي سيظهر عندها تحذير نقص المخزون",
                        minimum: 1, maximum: 1000, step: 1, decimals: 0,
                        value: root.settings.lowStockThreshold,
                        prefs: prefs, saveMethod: "saveLowStockThreshold"
                    })
                }
                SwitchTile {
                    objectName: "deletedRow"
                    glyph: "\ue938"
                    title: "إظهار العمليات الملغية"
                    subtitle: "عرض الفواتير والسندات التي تم إلغاؤها أو أرشفتها"
                    isOn: root.settings.showDeletedTransactions
                    onSwitched: value => root.settings.toggleShowDeletedTransactions(value)
                }
            }

            SettingsCard {
                title: "إعدادات الطباعة والـ PDF"
                SettingsTile {
                    objectName: "a4FontRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\ue262"
                    title: "حجم خط التقارير"
                    subtitle: "التحكم في حجم الخط للتقارير وفواتير A4"
                    trailing: Label { text: prefs.a4FontSizeText; font.bold: true; font.pixelSize: 14; color: AppTheme.link }
                    onClicked: Navigator.showBottomSheet("StepperSheet", {
                        heading: "حجم خط التقارير وفواتير A4",
                        explanation: "اختر الحجم المناسب للخط عند طباعة التقارير بصيغة PDF",
                        minimum: 6, maximum: 20, step: 0.5, decimals: 1,
                        value: root.settings.a4FontSize,
                        prefs: prefs, saveMethod: "saveA4FontSize"
                    })
                }
                SwitchTile {
                    objectName: "boldFontRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\ue415"
                    title: "خط الفاتورة العريض"
                    subtitle: "جعل خطوط فاتورة الـ PDF عريضة"
                    isOn: root.settings.pdfBoldFont
                    onSwitched: value => root.settings.togglePdfBoldFont(value)
                }
                SwitchTile {
                    objectName: "balanceRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\ue8b0"
                    title: "إظهار الرصيد الحالي في الفاتورة"
                    subtitle: prefs.balanceText
                    isOn: root.settings.showCurrentBalanceInInvoice
                    onSwitched: value => root.settings.toggleShowCurrentBalanceInInvoice(value)
                }
                SettingsTile {
                    objectName: "footerRow"
                    enabled: root.settings.mayChangeStoreSettings
                    glyph: "\uef6e"
                    title: "تذييل الفاتورة الحرارية"
                    subtitle: prefs.footerText
                    onClicked: Navigator.showDialog("FooterDialog", { prefs: prefs })
                }
                SettingsTile {
                    objectName: "printerRow"
                    glyph: "\ue8ad"
                    title: "طابعة الفواتير الحرارية"
                    subtitle: prefs.printerText
                    onClicked: Navigator.showDialog("PrinterDialog", { prefs: prefs })
                }
                SettingsTile {
                    objectName: "paperSizeRow"
                    glyph: "\ue8b0"
                    title: "مقاس الورق الحراري"
                    subtitle: prefs.paperSizeText
                    trailing: Rectangle {
                        implicitWidth: chip.implicitWidth + 16
                        implicitHeight: chip.implicitHeight + 6
                        radius: AppTheme.smallRadius
                        color: AppTheme.primaryTint
                        Label { id: chip; objectName: "paperChip"; anchors.centerIn: parent; text: prefs.paperChipText; font.bold: true; font.pixelSize: 12; color: AppTheme.primary }
                    }
                    onClicked: Navigator.showDialog("PaperSizeDialog", { prefs: prefs })
                }
                SettingsTile {
                    objectName: "prefixRow"
                    glyph: "\ue9ef"
                    title: "بادئة الفواتير"
                    subtitle: prefs.prefixText
                    onClicked: prefs.showPrefixNote()
                }
            }
        }
    }
}
