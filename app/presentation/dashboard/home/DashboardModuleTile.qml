import QtQuick
import QtQuick.Controls.Material
import Zelmora

// One module of the dashboard's grid: its icon in a circle tinted with the module's colour, its name below.
ItemDelegate {
    id: root

    property string title
    property string glyph
    property color colour: AppTheme.primary

    padding: 8
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: root.down ? Qt.tint(AppTheme.card, Qt.alpha(root.colour, 0.08)) : AppTheme.card
        border.color: AppTheme.border
    }
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                radius: AppTheme.largeRadius
                color: Qt.alpha(root.colour, AppTheme.dark ? 0.22 : 0.12)
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: root.glyph
                    size: 26
                    color: root.colour
                }
            }
            Label {
                objectName: "tileTitle"
                width: parent.width
                text: root.title
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: AppTheme.text
            }
        }
    }
}
