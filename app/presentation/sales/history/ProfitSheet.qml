import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// What one sale earned, over its ProfitSheetState: the summary card (profit or loss, margin, cost and revenue), the
// invoice discount's share, and each counted line with its profit. It opens over the sale's details.
BottomSheet {
    id: root

    required property ProfitSheetState sheetState
    maxHeightRatio: 0.88

    readonly property color accent: sheetState.returned ? AppTheme.neutralStrong : sheetState.loss ? AppTheme.errorStrong : AppTheme.successStrong

    Item {
        width: parent.width
        height: 300
        visible: root.sheetState.loading
        BusyIndicator { anchors.centerIn: parent }
    }

    Column {
        width: parent.width
        visible: !root.sheetState.loading
        spacing: 12

        Rectangle {
            objectName: "returnedNote"
            visible: root.sheetState.returned
            x: 20
            width: parent.width - 40
            height: returnedLabel.implicitHeight + 20
            radius: AppTheme.controlRadius
            color: Qt.alpha(AppTheme.error, 0.1)
            Label {
                id: returnedLabel
                x: 12
                y: 10
                width: parent.width - 24
                text: "هذه الفاتورة مرتجعة بالكامل — الأرقام تمثل الربح الأصلي قبل الإرجاع، والربح الفعلي = صفر."
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: AppTheme.error
            }
        }

        RowLayout {
            x: 20
            width: parent.width - 40
            spacing: 12
            Rectangle {
                width: 44; height: 44; radius: 22
                color: Qt.alpha(root.accent, 0.15)
                MaterialIcon { anchors.centerIn: parent; icon: "\ue6e1"; size: 24; color: root.accent }
            }
            Column {
                Layout.fillWidth: true
                Label { text: "تحليل الربح"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
                Label { text: "فاتورة رقم: " + root.sheetState.number; font.pixelSize: 13; color: AppTheme.mutedText }
            }
            ToolButton {
                objectName: "closeProfit"
                text: "\ue5cd"
                font.family: AppTheme.iconFont
                font.pixelSize: 22
                onClicked: root.close(undefined)
            }
        }

        Rectangle {
            objectName: "profitCard"
            x: 20
            width: parent.width - 40
            height: summary.implicitHeight + 32
            radius: 18
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.sheetState.loss ? AppTheme.errorStrong : AppTheme.successStrong }
                GradientStop { position: 1; color: Qt.darker(root.sheetState.loss ? AppTheme.errorStrong : AppTheme.successStrong, 1.2) }
            }
            Column {
                id: summary
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10
                RowLayout {
                    width: parent.width
                    Label { objectName: "profitCaption"; text: root.sheetState.caption; font.pixelSize: 14; color: AppTheme.onAccent; opacity: 0.9; Layout.fillWidth: true }
                    Rectangle {
                        width: marginRow.implicitWidth + 16
                        height: 26
                        radius: 13
                        color: Qt.alpha(AppTheme.onAccent, 0.2)
                        Row {
                            id: marginRow
                            anchors.centerIn: parent
                            spacing: 4
                            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: root.sheetState.loss ? "\ue8e3" : "\ue8e5"; size: 16; color: AppTheme.onAccent }
                            Label { objectName: "profitMargin"; anchors.verticalCenter: parent.verticalCenter; text: root.sheetState.marginText; font.bold: true; color: AppTheme.onAccent }
                        }
                    }
                }
                Label { objectName: "profitAmount"; text: root.sheetState.profitText; font.bold: true; font.pixelSize: 30; color: AppTheme.onAccent }
                RowLayout {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: [{name: "profitCost", title: "إجمالي التكلفة", value: root.sheetState.costText},
                                {name: "profitRevenue", title: "إجمالي الإيراد", value: root.sheetState.revenueText}]
                        delegate: Rectangle {
                            id: figure
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            height: 56
                            radius: AppTheme.controlRadius
                            color: Qt.alpha(AppTheme.onAccent, 0.15)
                            Column {
                                anchors.centerIn: parent
                                Label { anchors.horizontalCenter: parent.horizontalCenter; text: figure.modelData.title; font.pixelSize: 12; color: AppTheme.onAccent; opacity: 0.85 }
                                Label { objectName: figure.modelData.name; anchors.horizontalCenter: parent.horizontalCenter; text: figure.modelData.value; font.bold: true; color: AppTheme.onAccent }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "discountNote"
            visible: root.sheetState.discountNote !== ""
            x: 20
            width: parent.width - 40
            height: discountLabel.implicitHeight + 20
            radius: AppTheme.controlRadius
            color: root.look.infoWash
            border.color: root.look.infoBorder
            Label {
                id: discountLabel
                x: 12
                y: 10
                width: parent.width - 24
                text: root.sheetState.discountNote
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: root.look.infoText
            }
        }

        Rectangle {
            objectName: "noCostNote"
            visible: root.sheetState.someLineWithoutCost
            x: 20
            width: parent.width - 40
            height: noCostLabel.implicitHeight + 20
            radius: AppTheme.controlRadius
            color: Qt.alpha(AppTheme.warning, 0.12)
            Label {
                id: noCostLabel
                x: 12
                y: 10
                width: parent.width - 24
                text: "تنبيه: تحتوي الفاتورة على أصناف بدون سعر تكلفة (تكلفة = 0)."
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: AppTheme.cautionText
            }
        }

        Label { width: parent.width; leftPadding: 20; rightPadding: 20; text: root.sheetState.heading; font.bold: true; font.pixelSize: 15; color: AppTheme.text }

        Label {
            objectName: "noCountedLines"
            visible: root.sheetState.lines.count === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "لا توجد أصناف نشطة لاحتساب الأرباح."
            color: AppTheme.mutedText
        }

        ListView {
            id: list
            objectName: "profitLines"
            x: 20
            width: parent.width - 40
            height: Math.min(contentHeight, Math.max(120, root.height * root.maxHeightRatio - 440))
            visible: root.sheetState.lines.count > 0
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: root.sheetState.lines
            delegate: Rectangle {
                id: profitLine
                required property string name
                required property string detail
                required property string profit
                required property bool negative
                required property bool hasCost
                readonly property color tone: negative ? AppTheme.error : hasCost ? AppTheme.success : AppTheme.warning
                objectName: "profitLine"
                width: list.width
                height: 64
                radius: AppTheme.controlRadius
                color: root.look.background
                border.color: hasCost ? AppTheme.border : AppTheme.warning
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 10
                    Rectangle {
                        width: 36; height: 36; radius: 18
                        color: Qt.alpha(profitLine.tone, 0.15)
                        MaterialIcon { anchors.centerIn: parent; icon: profitLine.negative ? "\ue5db" : "\ue5d8"; size: 20; color: profitLine.tone }
                    }
                    Column {
                        Layout.fillWidth: true
                        Label { width: parent.width; text: profitLine.name; font.bold: true; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft; color: AppTheme.text }
                        Label { width: parent.width; text: profitLine.detail; font.pixelSize: 12; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft; color: AppTheme.mutedText }
                    }
                    Column {
                        Label { objectName: "lineProfit"; anchors.right: parent.right; text: profitLine.profit; font.bold: true; color: profitLine.negative ? AppTheme.error : AppTheme.success }
                        Label { visible: !profitLine.hasCost; anchors.right: parent.right; text: "بدون تكلفة"; font.pixelSize: 11; color: AppTheme.warning }
                    }
                }
            }
        }
        Item { width: 1; height: 8 }
    }
}
