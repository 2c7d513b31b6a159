import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One choice of the printer dialog: a radio mark, the title and an optional description, tinted when selected.
ItemDelegate {
    id: root

    property string title
    property string description
    property bool selected

    background: Rectangle {
        radius: AppTheme.controlRadius
        color: root.selected ? AppTheme.primaryTint : "transparent"
    }
    contentItem: RowLayout {
        spacing: 10
        RadioButton {
            objectName: "radio"
            checked: root.selected
            enabled: false
            padding: 0
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { Layout.fillWidth: true; text: root.title; font.bold: true; font.pixelSize: 14; color: AppTheme.text; elide: Text.ElideRight }
            Label { Layout.fillWidth: true; visible: text.length > 0; text: root.description; font.pixelSize: 12; color: AppTheme.mutedText; elide: Text.ElideRight }
        }
    }
}
