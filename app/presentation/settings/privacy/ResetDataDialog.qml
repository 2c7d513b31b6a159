import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The data reset: the groups to erase (all three at first), the typed phrase and, for a password account, the
// password. Its state runs the checks and the reset; the dialog closes when the backend's reset is done.
AppDialog {
    id: root

    dismissible: !reset.isLoading

    DataResetState {
        id: reset
        onFinished: root.close(true)
    }

    Rectangle {
        width: parent.width
        height: 150
        color: root.look.errorWash
        Column {
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                radius: 28
                color: AppTheme.error
                MaterialIcon { anchors.centerIn: parent; icon: "\ue92b"; size: 30; color: AppTheme.onAccent }
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "تصفير البيانات"
                font.bold: true
                font.pixelSize: 20
                color: AppTheme.error
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "إجراء نهائي ولا يمكن التراجع عنه"
                font.pixelSize: 13
                color: root.look.errorText
            }
        }
    }

    Column {
        x: 20
        width: parent.width - 40
        topPadding: 16
        spacing: 8

        Label {
            width: parent.width
            text: "اختر البيانات التي تريد حذفها نهائياً:"
            font.bold: true
            font.pixelSize: 14
            color: AppTheme.text
        }
        Repeater {
            model: [
                { key: "transactions", title: "حركات النظام (مبيعات، مشتريات، مصروفات)", icon: "\ue8b0" },
                { key: "products", title: "المنتجات والمخزون", icon: "\ue1a1" },
                { key: "persons", title: "العملاء والموردين", icon: "\ue7fb" }
            ]
            delegate: ItemDelegate {
                required property var modelData
                readonly property bool selected: reset[modelData.key]
                objectName: "option_" + modelData.key
                width: parent.width
                background: Rectangle {
                    radius: AppTheme.controlRadius
                    color: selected ? root.look.errorWash : "transparent"
                    border.color: selected ? AppTheme.error : AppTheme.border
                }
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon { icon: modelData.icon; size: 22; color: selected ? AppTheme.error : AppTheme.mutedText }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.bold: selected
                        font.pixelSize: 14
                        color: AppTheme.text
                        wrapMode: Text.Wrap
                    }
                    CheckBox {
                        objectName: "check"
                        padding: 0
                        checked: selected
                        Material.accent: AppTheme.error
                        onToggled: reset[modelData.key] = checked
                    }
                }
                onClicked: reset[modelData.key] = !selected
            }
        }
        Label {
            objectName: "unsentWarning"
            visible: reset.unsentWarning.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: reset.unsentWarning
            font.pixelSize: 12
            color: AppTheme.caution
        }
        Label {
            width: parent.width
            topPadding: 6
            wrapMode: Text.Wrap
            text: "للتأكيد، اكتب عبارة \"تصفير البيانات\" في الحقل أدناه:"
            font.pixelSize: 13
            color: AppTheme.mutedText
        }
        TextField {
            id: phrase
            objectName: "phraseField"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            placeholderText: "تصفير البيانات"
            leftPadding: 44
            Material.accent: reset.phraseMatches ? AppTheme.success : AppTheme.primary
            onTextEdited: reset.confirmation = text
            MaterialIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: reset.phraseMatches ? "\ue86c" : "\ue745"
                size: 22
                color: reset.phraseMatches ? AppTheme.success : AppTheme.mutedText
            }
        }
        TextField {
            id: password
            objectName: "passwordField"
            visible: reset.asksPassword
            width: parent.width
            placeholderText: "كلمة مرور الحساب"
            echoMode: reset.passwordHidden ? TextInput.Password : TextInput.Normal
            LayoutMirroring.enabled: false
            horizontalAlignment: Text.AlignLeft
            leftPadding: 44
            rightPadding: 44
            onTextEdited: reset.password = text
            MaterialIcon {
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue897"
                size: 20
                color: AppTheme.mutedText
            }
            ToolButton {
                objectName: "eyeButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                font.family: AppTheme.iconFont
                font.pixelSize: 20
                text: reset.passwordHidden ? "\ue8f4" : "\ue8f5"
                onClicked: reset.passwordHidden = !reset.passwordHidden
            }
        }
    }
    Item { width: parent.width; height: 14 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            enabled: !reset.isLoading
            text: "إلغاء"
            onClicked: root.close(undefined)
        }
        Button {
            objectName: "confirmButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            enabled: reset.phraseMatches && !reset.isLoading
            text: "تأكيد وحذف"
            font.bold: true
            Material.accent: AppTheme.error
            onClicked: reset.confirm()
        }
    }
    Item { width: parent.width; height: 16 }

    // The busy indicator over the dialog while the password is checked and the store is reset.
    // Over the whole card rather than in the column of its content.
    Component.onCompleted: {
        busyOverlay.parent = root.card
        busyOverlay.anchors.fill = root.card
    }

    Item {
        id: busyOverlay
        visible: reset.isLoading
        z: 10
        Rectangle { anchors.fill: parent; color: AppTheme.scrim }
        MouseArea { anchors.fill: parent }
        BusyIndicator { objectName: "resetBusy"; anchors.centerIn: parent; running: parent.visible }
    }
}
