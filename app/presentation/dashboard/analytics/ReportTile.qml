import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One figure of a report: a coloured icon, the title on one line and the value shrunk to fit.
Rectangle {
    id: root

    property string title
    property string value
    property string icon
    property color colour: AppTheme.primary

    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.color: AppTheme.border

    RowLayout {
        id: heading
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Rectangle {
            implicitWidth: 36
            implicitHeight: 36
            radius: AppTheme.controlRadius
            color: Qt.alpha(root.colour, 0.15)
            MaterialIcon { anchors.centerIn: parent; icon: root.icon; size: 20; color: root.colour }
        }
        Label {
            objectName: "tileTitle"
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 13
            color: AppTheme.mutedText
        }
    }
    Label {
        objectName: "tileValue"
        x: 12
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: parent.width - 24
        text: root.value
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        font.bold: true
        font.pixelSize: 22
        fontSizeMode: Text.Fit
        minimumPixelSize: 10
        color: AppTheme.text
    }
}
