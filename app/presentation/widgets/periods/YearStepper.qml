import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The year row of the month and year pickers: a button that lowers the year, the year, and one that raises it.
RowLayout {
    id: root

    required property PeriodPickerState picker
    property bool dark: AppTheme.dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)

    spacing: 8

    ToolButton {
        objectName: "lowerYear"
        enabled: root.picker.canLower
        onClicked: root.picker.lower()
        contentItem: MaterialIcon {
            icon: "\ue5cc"
            color: parent.enabled ? root.look.text : root.look.disabledText
        }
    }
    Label {
        objectName: "shownYear"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: String(root.picker.year)
        font.bold: true
        font.pixelSize: 26
    }
    ToolButton {
        objectName: "raiseYear"
        enabled: root.picker.canRaise
        onClicked: root.picker.raise()
        contentItem: MaterialIcon {
            icon: "\ue5cb"
            color: parent.enabled ? root.look.text : root.look.disabledText
        }
    }
}
