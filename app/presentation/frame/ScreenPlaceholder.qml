import QtQuick
import QtQuick.Controls.Material
import Zelmora

// Stands in for a screen that is not built yet, naming it. Pushed over another screen it is `closable`, with a back
// button.
Rectangle {
    id: root

    property string name: ZelmoraApp.homeView
    property bool closable: false
    signal closeRequested()

    color: AppTheme.background

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, content.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: parent.width
            topPadding: 16

            Item {
                width: parent.width
                height: Math.max(220, root.height - y)

                Column {
                    anchors.centerIn: parent
                    spacing: 12
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: "\ue869"
                        size: 56
                        color: AppTheme.mutedText
                    }
                    Label {
                        objectName: "placeholderTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "هذه الشاشة قيد الإعداد"
                        font.bold: true
                        font.pixelSize: 22
                        color: AppTheme.text
                    }
                    Label {
                        objectName: "placeholderView"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.name
                        font.pixelSize: 15
                        color: AppTheme.mutedText
                    }
                }
            }
        }
    }

    ToolButton {
        objectName: "placeholderBack"
        visible: root.closable
        anchors.top: parent.top
        // Mirrored with the layout: the reading start, where the arrow points.
        anchors.left: parent.left
        anchors.margins: 8
        font.family: AppTheme.iconFont
        font.pixelSize: 24
        text: "\ue5c8"
        onClicked: root.closeRequested()
    }
}
