import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One figure of a register's stat row, from the reading side: an icon in a tinted circle, the title under it and the
// value under that in the figure's colour, scaled down to fit. In a row, the cards share the width equally.
Rectangle {
    id: stat

    required property string title
    required property string icon
    required property color colour
    required property string value

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    height: 96
    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.color: AppTheme.border

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4
        Rectangle {
            // The left edge as the layout's mirroring reads it: the right one in right-to-left.
            anchors.left: parent.left
            width: 32
            height: 32
            radius: width / 2
            color: Qt.alpha(stat.colour, 0.15)
            MaterialIcon { anchors.centerIn: parent; icon: stat.icon; size: 18; color: stat.colour }
        }
        Label {
            width: parent.width
            text: stat.title
            font.pixelSize: 12
            elide: Text.ElideRight
            color: AppTheme.mutedText
        }
        Label {
            objectName: "statValue"
            width: parent.width
            text: stat.value
            font.bold: true
            font.pixelSize: 16
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            color: stat.colour
        }
    }
}
