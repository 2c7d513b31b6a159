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
    radius: AppTheme.rowRadius
    color: AppTheme.brandDeep

    RowLayout {
        id: row
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 12
        MaterialIcon { icon: "\ue7f7"; size: 26; color: AppTheme.onAccent }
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
                color: AppTheme.onAccent
            }
            Label {
                Layout.fillWidth: true
                text: root.controller ? root.controller.bannerBody : ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: AppTheme.onAccent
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
