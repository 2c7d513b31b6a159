import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The snapshot's period: a pill naming it, and a menu 40 below of the two periods, the current one bold with a blue
// icon.
ItemDelegate {
    id: root

    property string word
    // {value, title, icon, current} per entry.
    property var choices: []
    signal chosen(string period)

    implicitHeight: 32
    leftPadding: 12
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    background: Rectangle {
        radius: height / 2
        color: AppTheme.primaryTint
    }
    contentItem: RowLayout {
        spacing: 4
        Label {
            text: root.word
            font.pixelSize: 13
            font.bold: true
            color: AppTheme.primary
        }
        MaterialIcon {
            icon: "\ue5cf"
            size: 18
            color: AppTheme.primary
        }
    }
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "periodMenu"
        y: 40
        Repeater {
            model: root.choices
            delegate: MenuItem {
                required property var modelData
                objectName: "period_" + modelData.value
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon {
                        icon: modelData.icon
                        size: 20
                        color: modelData.current ? AppTheme.info : AppTheme.mutedText
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.bold: modelData.current
                        color: AppTheme.text
                    }
                }
                onTriggered: root.chosen(modelData.value)
            }
        }
    }
}
