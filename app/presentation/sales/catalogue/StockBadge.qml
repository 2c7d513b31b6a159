import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The stock figure on a product of the point of sale's catalogue, on the tone its level gives it.
Rectangle {
    property string text
    property color tone
    width: badgeLabel.implicitWidth + 14
    height: 22
    radius: 11
    color: tone
    Label {
        id: badgeLabel
        anchors.centerIn: parent
        text: parent.text
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.onAccent
    }
}
