import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store's registered devices, this one marked; each card unlinks its device (this one by signing out).
Page {
    id: root

    signal closeRequested()

    DeviceManagementState { id: registry }

    readonly property var icons: ({ desktop: "\ue30c", laptop: "\ue31e", tablet: "\ue32f", phone: "\ue325" })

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
            text: "إدارة الأجهزة"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
        ToolButton {
            objectName: "refreshButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5d5"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            ToolTip.visible: hovered
            ToolTip.text: "تحديث"
            onClicked: registry.reload()
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: registry.isLoading
        running: visible
    }

    Column {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: !registry.isLoading && registry.devices.count === 0
        spacing: 12
        MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue1b1"; size: 72; color: AppTheme.mutedText }
        Label {
            text: "لا توجد أجهزة مسجلة حالياً"
            font.pixelSize: 16
            color: AppTheme.mutedText
        }
    }

    ListView {
        id: list
        objectName: "deviceList"
        anchors.fill: parent
        anchors.topMargin: 16
        visible: !registry.isLoading && count > 0
        model: registry.devices
        spacing: 12
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        delegate: Rectangle {
            id: card
            required property int index
            required property string name
            required property string icon
            required property bool isCurrent
            required property string lastActivity
            required property string shortId

            objectName: "deviceCard"
            x: (list.width - width) / 2
            width: Math.min(list.width - 32, 800)
            height: cardContent.implicitHeight + 28
            radius: AppTheme.cardRadius
            color: AppTheme.card
            border.color: isCurrent ? AppTheme.online : AppTheme.border
            border.width: isCurrent ? 1.5 : 1

            readonly property color accent: isCurrent ? AppTheme.online : AppTheme.brand

            ColumnLayout {
                id: cardContent
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        width: 46
                        height: 46
                        radius: AppTheme.controlRadius
                        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12)
                        MaterialIcon { anchors.centerIn: parent; icon: root.icons[card.icon]; size: 26; color: card.accent }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            objectName: "deviceName"
                            Layout.fillWidth: true
                            text: card.name
                            horizontalAlignment: Text.AlignLeft  // the reading start, also for a Latin name
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 15
                            color: AppTheme.text
                        }
                        Rectangle {
                            visible: card.isCurrent
                            implicitWidth: badge.implicitWidth + 16
                            implicitHeight: badge.implicitHeight + 6
                            radius: AppTheme.smallRadius
                            color: Qt.alpha(AppTheme.online, 0.14)
                            Row {
                                id: badge
                                anchors.centerIn: parent
                                spacing: 4
                                MaterialIcon { icon: "\ue86c"; size: 14; color: AppTheme.onlineText }
                                Label { objectName: "currentBadge"; text: "هذا الجهاز (الحالي)"; font.pixelSize: 12; color: AppTheme.onlineText }
                            }
                        }
                        Label {
                            visible: !card.isCurrent
                            text: "جهاز معتمد"
                            font.pixelSize: 12
                            color: AppTheme.mutedText
                        }
                    }
                    ToolButton {
                        objectName: "unlinkButton"
                        visible: card.isCurrent || registry.canUnlinkOthers
                        text: card.isCurrent ? "\ue9ba" : "\ue872"
                        font.family: AppTheme.iconFont
                        font.pixelSize: 22
                        Material.foreground: card.isCurrent ? AppTheme.warning : AppTheme.error
                        ToolTip.visible: hovered
                        ToolTip.text: card.isCurrent ? "تسجيل الخروج وإلغاء الربط" : "إلغاء ربط الجهاز"
                        onClicked: registry.unlink(card.index)
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    MaterialIcon { icon: "\ue8b5"; size: 14; color: AppTheme.mutedText }
                    Label {
                        objectName: "lastActivity"
                        Layout.fillWidth: true
                        text: card.lastActivity
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: AppTheme.mutedText
                    }
                    Rectangle {
                        implicitWidth: idLabel.implicitWidth + 12
                        implicitHeight: idLabel.implicitHeight + 6
                        radius: AppTheme.badgeRadius
                        color: AppTheme.sunken
                        Label {
                            id: idLabel
                            objectName: "deviceId"
                            anchors.centerIn: parent
                            text: card.shortId
                            font.family: "monospace"
                            font.pixelSize: 11
                            color: AppTheme.mutedText
                        }
                    }
                }
            }
        }
        footer: Item { width: 1; height: 16 }
    }
}
