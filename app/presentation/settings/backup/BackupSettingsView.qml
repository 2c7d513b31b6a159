import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store's exports (the spreadsheet archive and the JSON backup) and the restore of an earlier backup.
Page {
    id: root

    signal closeRequested()

    BackupSettingsState { id: backup }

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
            text: "النسخ الاحتياطي والاستعادة"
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

        Column {
            id: content
            y: 16
            width: Math.min(root.width - 32, 800)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            Rectangle {
                objectName: "infoCard"
                width: parent.width
                height: info.implicitHeight + 40
                radius: AppTheme.cardRadius
                color: AppTheme.infoWash
                border.color: AppTheme.infoBorder
                Column {
                    id: info
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 10
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8e8"; size: 44; color: AppTheme.info }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "بياناتك بأمان على السحابة"
                        font.bold: true
                        font.pixelSize: 17
                        color: AppTheme.text
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        lineHeight: 1.3
                        text: "يتم مزامنة بياناتك تلقائياً وبشكل فوري مع خوادم Zelmora السحابية. كما يمكنك تصدير أرشيف كامل لكافة حساباتك ومعاملاتك بملف إكسيل أو نسخة احتياطية في أي وقت."
                        font.pixelSize: 13
                        color: AppTheme.mutedText
                    }
                }
            }

            SettingsCard {
                title: "النسخ الاحتياطي وتصدير البيانات"
                SettingsTile {
                    objectName: "spreadsheetTile"
                    glyph: "\ue24d"
                    iconColor: AppTheme.success
                    title: "تصدير أرشيف المتجر الشامل (Excel)"
                    subtitle: "توليد ملف إكسيل موحد يحتوي على كافة المنتجات، الفواتير، العملاء، والخزينة"
                    onClicked: backup.exportSpreadsheet()
                }
                SettingsTile {
                    objectName: "jsonTile"
                    glyph: "\ue2c4"
                    iconColor: AppTheme.info
                    title: "تصدير نسخة احتياطية كاملة (JSON)"
                    subtitle: "حفظ جميع جداول قاعدة البيانات كملف نسخ احتياطي شامل"
                    onClicked: backup.exportJson()
                }
                SettingsTile {
                    objectName: "restoreTile"
                    glyph: "\ue929"
                    iconColor: AppTheme.warning
                    title: "استعادة من نسخة سابقة"
                    subtitle: "تنبيه: سيتم استبدال البيانات الحالية بالكامل"
                    onClicked: backup.askRestore()
                }
            }
        }
    }
}
