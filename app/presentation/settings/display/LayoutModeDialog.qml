import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The point of sale's product layout: four options, the stored one marked; a choice is stored and closes.
AppDialog {
    id: root

    required property DisplayPreferencesState prefs

    Label {
        width: parent.width
        topPadding: 22
        bottomPadding: 10
        horizontalAlignment: Text.AlignHCenter
        text: "اختر نمط عرض المنتجات"
        font.bold: true
        font.pixelSize: 18
        color: AppTheme.text
    }
    Repeater {
        model: root.prefs.layoutOptions
        delegate: ItemDelegate {
            required property var modelData
            readonly property bool selected: root.prefs.settings.posLayoutMode === modelData.value
            objectName: "layout_" + modelData.value
            width: root.card.width
            leftPadding: 20
            rightPadding: 20
            contentItem: RowLayout {
                spacing: 14
                MaterialIcon { icon: modelData.icon; size: 26; color: selected ? AppTheme.primary : AppTheme.mutedText }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; text: modelData.title; font.bold: true; font.pixelSize: 15; color: selected ? AppTheme.primary : AppTheme.text }
                    Label { Layout.fillWidth: true; text: modelData.description; font.pixelSize: 12; color: AppTheme.mutedText; wrapMode: Text.Wrap }
                }
                MaterialIcon { objectName: "checkMark"; visible: selected; icon: "\ue86c"; size: 22; color: AppTheme.primary }
            }
            onClicked: {
                root.prefs.chooseLayoutMode(modelData.value)
                root.close(undefined)
            }
        }
    }
    Item { width: parent.width; height: 14 }
}
