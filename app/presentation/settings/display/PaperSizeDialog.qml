import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The roll's paper width: 80 or 58 mm, the stored one marked (58 also for a stored 57).
AppDialog {
    id: root

    required property DisplayPreferencesState prefs

    RowLayout {
        x: 20
        width: parent.width - 40
        height: 64
        spacing: 10
        MaterialIcon { icon: "\ue8b0"; size: 24; color: AppTheme.primary }
        Label { Layout.fillWidth: true; text: "مقاس الورق الحراري"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    }
    Label {
        x: 20
        width: parent.width - 40
        bottomPadding: 10
        wrapMode: Text.Wrap
        text: "اختر مقاس الورق الحراري المتوافق مع طابعتك:"
        font.pixelSize: 13
        color: AppTheme.mutedText
    }
    Repeater {
        model: [
            { size: 80, title: "ورق حراري 80 مم (الافتراضي)", description: "مناسب لطابعات الكاشير القياسية ونقاط البيع الثابتة، الموصولة بالجهاز أو بالشبكة" },
            { size: 58, title: "ورق حراري 58 مم / 57 مم", description: "مناسب لطابعات البلوتوث المحمولة، وماكينات فوري وأمان المصغرة" }
        ]
        delegate: Item {
            required property var modelData
            readonly property bool selected: root.prefs.paperSizeSelected(modelData.size)
            width: root.card.width
            height: option.implicitHeight + 10
            ItemDelegate {
                id: option
                objectName: "paper_" + modelData.size
                x: 20
                width: parent.width - 40
                background: Rectangle {
                    radius: AppTheme.rowRadius
                    color: selected ? AppTheme.primaryTint : "transparent"
                    border.color: selected ? AppTheme.primary : AppTheme.border
                }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 22
                        color: selected ? AppTheme.primary : AppTheme.border
                        Label { anchors.centerIn: parent; text: modelData.size; font.bold: true; color: selected ? AppTheme.onAccent : AppTheme.text }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { Layout.fillWidth: true; text: modelData.title; font.bold: true; font.pixelSize: 14; color: AppTheme.text }
                        Label { Layout.fillWidth: true; text: modelData.description; font.pixelSize: 12; color: AppTheme.mutedText; wrapMode: Text.Wrap }
                    }
                    MaterialIcon { objectName: "checkMark"; visible: selected; icon: "\ue86c"; size: 22; color: AppTheme.primary }
                }
                onClicked: {
                    root.prefs.choosePaperSize(modelData.size)
                    root.close(undefined)
                }
            }
        }
    }
    Button {
        objectName: "cancelButton"
        anchors.horizontalCenter: parent.horizontalCenter
        flat: true
        text: "إلغاء"
        onClicked: root.close(undefined)
    }
    Item { width: parent.width; height: 8 }
}
