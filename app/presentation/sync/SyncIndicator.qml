import QtQuick
import QtQuick.Controls.Material
import Zelmora

// Whether every local change has reached the backend: a spinning ring while a cycle runs, else the state's icon, with
// the count of failed ("!") or waiting operations beside it. A tap opens the failed operations or starts a cycle; a
// long press (not while a cycle runs) pulls everything again.
Item {
    id: root

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 44

    SyncIndicatorState { id: indicator }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4

        BusyIndicator {
            objectName: "syncSpinner"
            visible: indicator.spinning
            running: visible
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            padding: 0
            Material.accent: indicator.colour
        }
        MaterialIcon {
            objectName: "syncIcon"
            visible: !indicator.spinning
            anchors.verticalCenter: parent.verticalCenter
            icon: indicator.icon
            size: 20
            color: indicator.colour
        }
        Label {
            objectName: "syncCount"
            visible: text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: indicator.count
            font.bold: true
            font.pixelSize: 13
            color: indicator.colour
        }
    }

    MouseArea {
        id: area
        objectName: "syncIndicatorArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: indicator.tap()
        onPressAndHold: if (indicator.longPressEnabled) indicator.longPress()
    }

    ToolTip.visible: area.containsMouse
    ToolTip.delay: 500
    ToolTip.text: indicator.tooltip

}
