import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A form entry with its label above it, in small bold type, and an action (a small button) at the label row's end
// when given; numbers run left to right inside it.
ColumnLayout {
    id: root

    property string label
    property string icon
    property string placeholder
    property color iconColor: AppTheme.brand
    property bool numeric: false
    property alias text: field.text
    property alias labelAction: actionHolder.data

    Layout.fillWidth: true
    spacing: 4
    RowLayout {
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; text: root.label; font.bold: true; font.pixelSize: 12; color: AppTheme.mutedText }
        Item { id: actionHolder; implicitWidth: childrenRect.width; implicitHeight: childrenRect.height }
    }
    FormField {
        id: field
        objectName: "field"
        Layout.fillWidth: true
        icon: root.icon
        placeholder: root.placeholder
        iconColor: root.iconColor
        leftToRight: root.numeric
        inputMethodHints: root.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
    }
}
