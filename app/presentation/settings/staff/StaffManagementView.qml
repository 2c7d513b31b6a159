import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// "إدارة الموظفين": the owner's card, then one card per staff account, with the add, edit, delete and owner sheets.
// Every rule and text is in StaffManagementState and the staff controller.
Page {
    id: root

    signal closeRequested()

    StaffManagementState { id: staffState }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "إدارة الموظفين"
        onBack: root.closeRequested()
        ToolButton {
            objectName: "refreshStaff"
            text: "\ue5d5"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.text
            onClicked: staffState.refresh()
        }
    }

    component Chip: Rectangle {
        property alias text: chipLabel.text
        property color tint: AppTheme.primary
        property bool strong: false
        implicitWidth: chipLabel.implicitWidth + 20
        implicitHeight: 26
        radius: 13
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
        Label {
            id: chipLabel
            anchors.centerIn: parent
            font.pixelSize: 12
            font.bold: parent.strong
            color: parent.tint
        }
    }

    StaffShimmer {
        objectName: "staffShimmer"
        visible: staffState.showsPlaceholder
        width: Math.min(root.width, 800)
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Flickable {
        id: list
        objectName: "staffList"
        visible: !staffState.showsPlaceholder
        width: Math.min(root.width, 800)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        contentHeight: content.implicitHeight + 16 + 96
        clip: true
        ScrollBar.vertical: ScrollBar {}
        // Pulling past the top asks for a reload.
        onVerticalOvershootChanged: if (verticalOvershoot < -80 && !staffState.isLoading) staffState.refresh()

        Column {
            id: content
            y: 16
            width: list.width
            spacing: 12

            Column {
                width: parent.width
                spacing: 12
                bottomPadding: 12
                visible: staffState.hasOwner

                Rectangle {
                    objectName: "ownerCard"
                    x: 16
                    width: parent.width - 32
                    height: ownerContent.implicitHeight + 32
                    radius: AppTheme.cardRadius
                    color: AppTheme.cautionWash
                    border.color: AppTheme.cautionBorder

                    ColumnLayout {
                        id: ownerContent
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 48
                                Layout.preferredHeight: 48
                                radius: AppTheme.largeRadius
                                color: Qt.alpha(AppTheme.warning, 0.18)
                                MaterialIcon { anchors.centerIn: parent; icon: "\ue8d0"; size: 26; color: AppTheme.warning }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    spacing: 8
                                    Label {
                                        objectName: "ownerName"
                                        Layout.maximumWidth: ownerContent.width - 220
                                        text: staffState.ownerName
                                        elide: Text.ElideRight
                                        font.bold: true
                                        font.pixelSize: 16
                                        color: AppTheme.text
                                    }
                                    Chip { text: "المالك الرئيسي"; tint: AppTheme.caution; strong: true }
                                }
                                RowLayout {
                                    spacing: 6
                                    MaterialIcon {
                                        icon: staffState.ownerUsesPhone ? "\ue0cd" : "\ue0be"
                                        size: 16
                                        color: AppTheme.mutedText
                                    }
                                    Label {
                                        objectName: "ownerContact"
                                        text: staffState.ownerContact
                                        font.pixelSize: 13
                                        color: AppTheme.mutedText
                                    }
                                }
                            }
                            ToolButton {
                                objectName: "editOwner"
                                text: "\ue3c9"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.caution
                                ToolTip.visible: hovered
                                ToolTip.text: "تعديل بيانات وبادئة فواتير المالك"
                                onClicked: staffState.openOwner()
                            }
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Chip { objectName: "ownerPrefix"; text: staffState.ownerPrefixText; tint: AppTheme.caution }
                            Chip { text: "كافة الصلاحيات (وصول كامل)"; tint: AppTheme.successStrong }
                        }
                    }
                }
                Label {
                    objectName: "staffHeading"
                    x: 20
                    text: staffState.staffHeading
                    font.bold: true
                    font.pixelSize: 15
                    color: AppTheme.text
                }
            }

            Repeater {
                model: staffState.staff
                delegate: Rectangle {
                    id: card
                    required property string staffId
                    required property string name
                    required property string initial
                    required property string email
                    required property string prefixText
                    required property bool hasPrefix
                    required property string permissionsText
                    objectName: "staffCard"
                    x: 16
                    width: content.width - 32
                    height: cardContent.implicitHeight + 32
                    radius: AppTheme.cardRadius
                    color: AppTheme.card
                    border.color: AppTheme.border

                    ColumnLayout {
                        id: cardContent
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 46
                                Layout.preferredHeight: 46
                                radius: 23
                                color: Qt.alpha(AppTheme.brand, 0.14)
                                Label {
                                    anchors.centerIn: parent
                                    visible: card.initial.length > 0
                                    text: card.initial
                                    font.bold: true
                                    font.pixelSize: 18
                                    color: AppTheme.brand
                                }
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    visible: card.initial.length === 0
                                    icon: "\ue7fd"
                                    size: 24
                                    color: AppTheme.brand
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    spacing: 8
                                    Label {
                                        objectName: "staffName"
                                        Layout.maximumWidth: cardContent.width - 240
                                        text: card.name
                                        elide: Text.ElideRight
                                        font.bold: true
                                        font.pixelSize: 15
                                        color: AppTheme.text
                                    }
                                    Chip { text: "موظف كاشير"; tint: AppTheme.brand }
                                }
                                RowLayout {
                                    spacing: 6
                                    MaterialIcon { icon: "\ue0e6"; size: 15; color: AppTheme.mutedText }
                                    Label { text: card.email; font.pixelSize: 13; color: AppTheme.mutedText }
                                }
                            }
                            ToolButton {
                                objectName: "editStaff"
                                text: "\ue3c9"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.brand
                                ToolTip.visible: hovered
                                ToolTip.text: "تعديل الصلاحيات والبادئة"
                                onClicked: staffState.openEdit(card.staffId)
                            }
                            ToolButton {
                                objectName: "deleteStaff"
                                text: "\ue872"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.error
                                ToolTip.visible: hovered
                                ToolTip.text: "حذف الموظف"
                                onClicked: staffState.confirmDelete(card.staffId)
                            }
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Chip {
                                objectName: "staffPrefix"
                                text: card.prefixText
                                strong: card.hasPrefix
                                tint: card.hasPrefix ? AppTheme.brand : AppTheme.mutedText
                            }
                            Chip { objectName: "staffPermissions"; text: card.permissionsText; tint: AppTheme.successStrong }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: emptyCard.visible ? emptyCard.height + 12 : 0
                Rectangle {
                    id: emptyCard
                    objectName: "emptyStaff"
                    visible: staffState.staffCount === 0
                    x: 16
                    y: 12
                    width: parent.width - 32
                    height: emptyContent.implicitHeight + 48
                    radius: AppTheme.cardRadius
                    color: AppTheme.card
                    border.color: AppTheme.border
                    Column {
                        id: emptyContent
                        anchors.centerIn: parent
                        width: parent.width - 48
                        spacing: 10
                        MaterialIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            icon: "\ue7ef"
                            size: 56
                            color: AppTheme.mutedText
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "لا يوجد موظفين مسجلين حالياً"
                            font.bold: true
                            font.pixelSize: 15
                            color: AppTheme.text
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "أضف موظفيك لمشاركة العمل وتوزيع الصلاحيات وبادئات الفواتير"
                            font.pixelSize: 13
                            color: AppTheme.mutedText
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "addStaff"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        height: 56
        radius: 28
        leftPadding: 20
        rightPadding: 20
        highlighted: true
        Material.background: AppTheme.primary
        contentItem: Row {
            spacing: 8
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: "\ue7fe"; size: 22; color: AppTheme.onAccent }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "إضافة موظف"
                font.bold: true
                color: AppTheme.onAccent
            }
        }
        onClicked: staffState.openAdd()
    }
}
