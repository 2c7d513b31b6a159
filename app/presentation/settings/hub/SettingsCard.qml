import QtQuick
import QtQuick.Controls.Material
import Zelmora

// A titled group of settings rows: the grey bold heading (none when `title` is empty) above a rounded card that
// holds the rows one under another.
Column {
    id: root

    property string title
    default property alias rows: card.data

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Label {
        visible: root.title.length > 0
        width: parent.width  // the heading's text then starts where the rows' text does, at the right
        leftPadding: 6
        rightPadding: 6
        topPadding: 10
        text: root.title
        font.bold: true
        font.pixelSize: 14
        color: AppTheme.mutedText
    }
    Rectangle {
        width: parent.width
        height: card.implicitHeight
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: AppTheme.border
        border.width: AppTheme.dark ? 1 : 0
        clip: true
        Column {
            id: card
            width: parent.width
        }
    }
}
