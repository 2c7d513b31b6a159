import QtQuick
import QtQuick.Controls.Material
import Zelmora

// An icon and a bold word side by side in one colour: the content of a small text button.
Row {
    property string icon
    property string text
    property color tone: AppTheme.primary

    spacing: 4
    MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: parent.icon; size: 18; color: parent.tone }
    Label { anchors.verticalCenter: parent.verticalCenter; text: parent.text; font.bold: true; color: parent.tone }
}
