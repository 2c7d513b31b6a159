import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The main button of a form: while `busy` it is disabled and shows a small white ring in place of its label.
Button {
    id: root

    property bool busy: false
    property color fill: AppTheme.primary

    enabled: !busy
    implicitHeight: 54
    font.bold: true
    font.pixelSize: 16

    background: Rectangle {
        implicitHeight: 54
        radius: AppTheme.rowRadius
        color: root.down ? Qt.darker(root.fill, 1.15) : root.hovered ? Qt.lighter(root.fill, 1.08) : root.fill
        opacity: root.busy ? 0.85 : 1
    }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !root.busy
            text: root.text
            font: root.font
            color: AppTheme.onAccent
        }
        BusyIndicator {
            objectName: "busyRing"
            anchors.centerIn: parent
            width: 26
            height: 26
            visible: root.busy
            running: root.busy
            Material.accent: AppTheme.onAccent
        }
    }
}
