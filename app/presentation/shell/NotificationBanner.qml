import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The notification that just arrived while the inbox is closed, at the top of the main view for five seconds; a tap
// opens the inbox.
Rectangle {
    id: root

    property var controller: null
    signal tapped()

    visible: controller !== null && controller.bannerShown
    width: Math.min((parent ? parent.width : 512) - 32, 480)
    height: row.implicitHeight + 28
    radius: 14
    color: "#4F46E5"

    RowLayout {
        id: row
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 12
        MaterialIcon { icon: "\ue7f7"; size: 26; color: "white" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "bannerTitle"
                Layout.fillWidth: true
                text: root.controller ? root.controller.bannerTitle : ""
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: 15
                color: "white"
            }
            Label {
                Layout.fillWidth: true
                text: root.controller ? root.controller.bannerBody : ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: "white"
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            root.controller.dismissBanner()
            root.tapped()
        }
    }
}
