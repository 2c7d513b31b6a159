import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Where the period's money came from and went: two tabs of labels, each with its amount and its share of the total
// as a bar that stays inside its track.
BottomSheet {
    id: root

    property VaultViewState view
    readonly property var details: view ? view.breakdown() : ({})

    maxHeightRatio: 0.8

    TabBar {
        id: tabs
        objectName: "breakdownTabs"
        x: 20
        width: parent.width - 40
        TabButton { objectName: "incomeTab"; text: "مصادر الدخل" }
        TabButton { objectName: "expenseTab"; text: "أوجه الصرف" }
    }
    Item { width: parent.width; height: 12 }

    Flickable {
        x: 20
        width: parent.width - 40
        height: root.height * root.maxHeightRatio - 120
        contentHeight: entries.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: entries
            readonly property bool income: tabs.currentIndex === 0
            readonly property var list: (income ? root.details.income : root.details.expense) || []
            readonly property color tone: income ? AppTheme.success : AppTheme.error
            width: parent.width
            spacing: 10

            Label {
                objectName: "noDetails"
                visible: entries.list.length === 0
                width: parent.width
                topPadding: 24
                horizontalAlignment: Text.AlignHCenter
                text: "لا توجد بيانات"
                color: AppTheme.mutedText
            }
            Rectangle {
                visible: entries.list.length > 0
                width: parent.width
                height: 64
                radius: AppTheme.cardRadius
                color: Qt.alpha(entries.tone, 0.12)
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    Label {
                        Layout.fillWidth: true
                        text: entries.income ? "إجمالي الدخل" : "إجمالي المصروفات"
                        font.bold: true
                        color: AppTheme.text
                    }
                    Label {
                        objectName: "detailsTotal"
                        text: (entries.income ? root.details.incomeTotal : root.details.expenseTotal) || ""
                        font.bold: true
                        font.pixelSize: 18
                        color: entries.tone
                        LayoutMirroring.enabled: false
                    }
                }
            }
            Repeater {
                model: entries.list
                delegate: Rectangle {
                    id: entry
                    required property var modelData
                    objectName: "detailsEntry"
                    width: entries.width
                    height: 84
                    radius: AppTheme.rowRadius
                    color: AppTheme.card
                    border.color: AppTheme.border
                    Column {
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 6
                        RowLayout {
                            width: parent.width
                            spacing: 8
                            MaterialIcon { icon: entry.modelData.icon; size: 20; color: entries.tone }
                            Label { Layout.fillWidth: true; text: entry.modelData.label; font.bold: true; color: AppTheme.text; elide: Text.ElideRight }
                            Label { text: entry.modelData.amount; color: entries.tone; font.bold: true; LayoutMirroring.enabled: false }
                        }
                        Rectangle {
                            width: parent.width
                            height: 8
                            radius: 4
                            color: AppTheme.border
                            Rectangle {
                                property real share: 0
                                Component.onCompleted: share = entry.modelData.share
                                Behavior on share { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
                                anchors.left: parent.left
                                width: parent.width * share
                                height: parent.height
                                radius: 4
                                color: entries.tone
                            }
                        }
                        Label { objectName: "shareText"; text: entry.modelData.shareText; font.pixelSize: 11; color: AppTheme.mutedText }
                    }
                }
            }
        }
    }
    Item { width: parent.width; height: 16 }
}
