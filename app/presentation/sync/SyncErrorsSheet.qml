import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The operations that failed to reach the backend, each with what it was, when it was queued and why it failed: retry
// one, ignore one (not a stock change), or retry them all.
BottomSheet {
    id: root

    maxHeightRatio: 0.65

    SyncErrorsSheetState { id: sheetState }

    RowLayout {
        x: 20
        width: parent.width - 40
        height: 48
        spacing: 10
        MaterialIcon { icon: "\ue000"; size: 26; color: AppTheme.error }
        Label {
            objectName: "sheetTitle"
            Layout.fillWidth: true
            text: "العمليات الفاشلة"
            font.bold: true
            font.pixelSize: 19
        }
        ToolButton {
            objectName: "closeButton"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            text: "\ue5cd"
            onClicked: root.close(undefined)
        }
    }
    Label {
        x: 20
        width: parent.width - 40
        wrapMode: Text.Wrap
        text: "هذه العمليات فشلت مزامنتها مع السيرفر وتوقفت لتجنب تعطيل باقي العمليات. يمكنك محاولة رفعها مجدداً أو تجاهلها."
        font.pixelSize: 13
        lineHeight: 1.3
        color: root.look.mutedText
    }
    Item { width: parent.width; height: 12 }

    BusyIndicator {
        objectName: "loadingRing"
        visible: sheetState.loading
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Label {
        objectName: "emptyText"
        visible: !sheetState.loading && sheetState.count === 0
        width: parent.width
        height: 80
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "لا يوجد عمليات فاشلة 🎉"
        font.pixelSize: 16
        font.bold: true
        color: AppTheme.success
    }
    ListView {
        id: list
        objectName: "operationList"
        visible: sheetState.count > 0
        x: 16
        width: parent.width - 32
        // The sheet takes at most 65 % of the window; the list scrolls inside what is left.
        height: Math.min(contentHeight, root.height * root.maxHeightRatio - 230)
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: sheetState
        delegate: Rectangle {
            id: card
            required property int index
            required property var operationId
            required property string title
            required property string queuedAt
            required property string detail
            required property string error
            required property bool removable

            objectName: "operationCard"
            width: list.width
            height: cardColumn.implicitHeight + 24
            radius: AppTheme.rowRadius
            color: root.look.background
            border.color: root.look.border

            ColumnLayout {
                id: cardColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "operationTitle"
                        Layout.fillWidth: true
                        text: card.title
                        font.bold: true
                        font.pixelSize: 15
                    }
                    Label {
                        objectName: "operationTime"
                        text: card.queuedAt
                        font.pixelSize: 12
                        color: root.look.mutedText
                        // Digits and dashes read left to right.
                        LayoutMirroring.enabled: false
                    }
                }
                Label {
                    objectName: "operationDetail"
                    Layout.fillWidth: true
                    text: card.detail
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: root.look.softText
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    MaterialIcon { icon: "\ue002"; size: 16; color: AppTheme.error; Layout.alignment: Qt.AlignTop }
                    Label {
                        objectName: "operationError"
                        Layout.fillWidth: true
                        text: card.error
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: AppTheme.error
                    }
                }
                RowLayout {
                    // Mirrored with the layout: the card's end.
                    Layout.alignment: Qt.AlignRight
                    spacing: 8
                    Button {
                        objectName: "ignoreButton"
                        visible: card.removable
                        flat: true
                        text: "تجاهل"
                        Material.foreground: root.look.mutedText
                        onClicked: sheetState.remove(card.operationId)
                        contentItem: Row {
                            spacing: 4
                            MaterialIcon { icon: "\ue872"; size: 18; color: root.look.mutedText }
                            Label { text: "تجاهل"; font.bold: true; color: root.look.mutedText }
                        }
                    }
                    Button {
                        objectName: "retryButton"
                        flat: true
                        onClicked: sheetState.retry(card.operationId)
                        contentItem: Row {
                            spacing: 4
                            MaterialIcon { icon: "\ue5d5"; size: 18; color: AppTheme.info }
                            Label { text: "إعادة المحاولة"; font.bold: true; color: AppTheme.info }
                        }
                    }
                }
            }
        }
    }
    Item { width: parent.width; height: 12 }
    Button {
        objectName: "retryAllButton"
        visible: sheetState.count > 0
        enabled: !sheetState.loading
        x: 16
        width: parent.width - 32
        highlighted: true
        text: sheetState.retryAllText
        font.bold: true
        Material.accent: AppTheme.info
        onClicked: sheetState.retryAll()
    }
    Item { width: parent.width; height: 20 }
}
