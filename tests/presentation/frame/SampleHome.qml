import QtQuick
import QtQuick.Controls.Material
import Zelmora

// A screen with the shape of a real one, for the dialogs and sheets to stand over in the pictures.
Rectangle {
    objectName: "sampleHome"
    color: AppTheme.background

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 800

        Column {
            width: parent.width
            topPadding: 24
            spacing: 12

            Label {
                width: parent.width
                text: "فواتير اليوم"
                font.bold: true
                font.pixelSize: 22
                color: AppTheme.text
            }
            Repeater {
                model: [["فاتورة 1024 - أحمد علي", "1,250.00 ج.م"], ["فاتورة 1025 - عميل نقدي", "86.50 ج.م"],
                        ["فاتورة 1026 - سوبر ماركت النور", "12,400.00 ج.م"]]
                delegate: Rectangle {
                    required property var modelData
                    width: parent.width
                    height: 64
                    radius: AppTheme.cardRadius
                    color: AppTheme.card
                    border.color: AppTheme.border
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        text: modelData[0]
                        font.pixelSize: 16
                        color: AppTheme.text
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        text: modelData[1]
                        font.bold: true
                        font.pixelSize: 16
                        color: AppTheme.primary
                    }
                }
            }
        }
    }

    ToolButton {
        objectName: "sampleButton"
        x: 40
        y: 300
        text: "طباعة"
        ToolTip.visible: hovered
        ToolTip.text: "طباعة الفواتير"
    }
}
