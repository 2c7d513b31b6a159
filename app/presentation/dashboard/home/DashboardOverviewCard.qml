import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One all-time figure: an icon in a tinted square beside its label, the amount (or its mask) below.
ItemDelegate {
    id: root

    property string label
    property string amount
    property string glyph
    property color colour: AppTheme.primary

    implicitHeight: 100
    padding: 14
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: Qt.alpha(root.colour, AppTheme.dark ? 0.35 : 0.2)
    }
    contentItem: ColumnLayout {
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                Layout.preferredWidth: 34
                Layout.preferredHeight: 34
                radius: AppTheme.tileRadius
                color: Qt.alpha(root.colour, AppTheme.dark ? 0.22 : 0.12)
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: root.glyph
                    size: 20
                    color: root.colour
                }
            }
            Label {
                Layout.fillWidth: true
                text: root.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                font.bold: true
                color: AppTheme.mutedText
            }
        }
        Label {
            objectName: "overviewAmount"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: root.amount
            // The reading start: the right.
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: AppTheme.text
        }
    }
}
