import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The period's net sales, expenses and net profit in three equal columns split by thin dividers.
ItemDelegate {
    id: root

    // {label, text, colour} per column.
    property var columns: []

    implicitHeight: 92
    padding: 12
    background: Rectangle {
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: AppTheme.border
    }
    contentItem: RowLayout {
        spacing: 0
        Repeater {
            model: root.columns.length
            delegate: RowLayout {
                required property int index
                readonly property var modelData: root.columns[index]
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 0
                Rectangle {
                    visible: index > 0
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    color: AppTheme.border
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 6
                    Layout.rightMargin: 6
                    spacing: 6
                    Label {
                        Layout.fillWidth: true
                        text: modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: AppTheme.mutedText
                    }
                    Label {
                        objectName: "snapshotAmount"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 24
                        text: modelData.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        font.pixelSize: 16
                        font.bold: true
                        color: modelData.colour
                    }
                }
            }
        }
    }
}
