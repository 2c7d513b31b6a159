import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The notifications inbox: the visible notifications newest first, a dot on those that were new when it opened, an
// action link and a delete button on each card. Opening it clears the bell's badge.
Page {
    id: root

    signal closeRequested()

    NotificationsViewState { id: inbox }
    readonly property var controller: inbox.controller

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        Material.elevation: 0
        Material.background: AppTheme.panel
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c8"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.closeRequested()
        }
        Label {
            anchors.centerIn: parent
            text: "الإشعارات"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: root.controller !== null && root.controller.isLoading && list.count === 0
        running: visible
    }

    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: list.count === 0 && !(root.controller !== null && root.controller.isLoading)
        spacing: 12
        MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue7f6"; size: 80; color: AppTheme.mutedText }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "لا توجد إشعارات حالياً"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "ستظهر هنا آخر التحديثات والخصومات والتنبيهات."
            font.pixelSize: 14
            color: AppTheme.mutedText
        }
    }

    ListView {
        id: list
        objectName: "notificationList"
        anchors.fill: parent
        anchors.topMargin: 16
        model: root.controller ? root.controller.rows : null
        spacing: 12
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        delegate: Rectangle {
            id: card
            required property int index
            required property string notificationId
            required property string title
            required property string body
            required property string timeText
            required property string actionText
            required property bool unread

            objectName: "notificationCard"
            x: (list.width - width) / 2
            width: Math.min(list.width - 32, 800)
            height: cardContent.implicitHeight + 32
            radius: AppTheme.cardRadius
            color: AppTheme.card
            border.color: AppTheme.border

            Rectangle {
                objectName: "unreadDot"
                visible: card.unread
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10
                width: 10
                height: 10
                radius: 5
                color: AppTheme.info
            }

            RowLayout {
                id: cardContent
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    width: 44
                    height: 44
                    radius: 22
                    color: AppTheme.primaryTint
                    MaterialIcon { anchors.centerIn: parent; icon: "\ue7f4"; size: 24; color: AppTheme.primary }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        objectName: "notificationTitle"
                        Layout.fillWidth: true
                        text: card.title
                        wrapMode: Text.Wrap
                        font.bold: true
                        font.pixelSize: 16
                        color: AppTheme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.body
                        wrapMode: Text.Wrap
                        lineHeight: 1.5
                        font.pixelSize: 14
                        color: AppTheme.text
                    }
                    Label {
                        text: card.timeText
                        font.pixelSize: 12
                        color: AppTheme.mutedText
                    }
                    Button {
                        objectName: "actionButton"
                        visible: card.actionText.length > 0
                        text: card.actionText
                        flat: true
                        font.bold: true
                        Material.foreground: AppTheme.primary
                        onClicked: root.controller.openAction(card.index)
                    }
                }
                ToolButton {
                    objectName: "deleteButton"
                    Layout.alignment: Qt.AlignTop
                    text: "\ue872"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 20
                    Material.foreground: AppTheme.mutedText
                    ToolTip.visible: hovered
                    ToolTip.text: "حذف الإشعار"
                    onClicked: root.controller.hide(card.notificationId)
                }
            }
        }
        footer: Item { width: 1; height: 16 }
    }

    Component.onCompleted: Qt.callLater(inbox.opened)
}
