import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A newer release: its title, version, notes and the button that opens its download in the browser. An optional one
// closes on a tap outside or the back action, or through "تذكيري لاحقاً"; a mandatory one cannot be dismissed.
AppDialog {
    id: root

    required property UpdatePrompter prompter
    required property bool mandatory
    required property string title
    required property string versionChip
    required property string releaseNotes
    required property string downloadUrl

    readonly property color accent: mandatory ? AppTheme.error : AppTheme.brand

    dismissible: !mandatory
    preferredWidth: 440
    maxCardWidth: 440

    // The window's Escape shortcut is the back action; a mandatory prompt takes it, so it never reaches it.
    focus: mandatory
    Keys.onShortcutOverride: event => event.accepted = mandatory
    Keys.onPressed: event => event.accepted = mandatory
    Component.onCompleted: if (mandatory) forceActiveFocus()

    Rectangle {
        width: parent.width
        height: content.implicitHeight + 48
        color: "transparent"
        border.color: root.accent
        border.width: 2
        radius: AppTheme.dialogRadius

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                radius: 36
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, root.dark ? 0.2 : 0.12)
                MaterialIcon {
                    anchors.centerIn: parent
                    icon: root.mandatory ? "\ue9e0" : "\ueb9b"
                    size: 38
                    color: root.accent
                }
            }
            Label {
                objectName: "promptTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.title
                font.bold: true
                font.pixelSize: 20
            }
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: chip.implicitWidth + 24
                Layout.preferredHeight: 30
                radius: 15
                color: root.look.sunken
                Label {
                    id: chip
                    objectName: "versionChip"
                    anchors.centerIn: parent
                    text: root.versionChip
                    font.pixelSize: 13
                    color: root.look.softText
                }
            }
            Rectangle {
                objectName: "mandatoryWarning"
                visible: root.mandatory
                Layout.fillWidth: true
                Layout.preferredHeight: warning.implicitHeight + 20
                radius: AppTheme.controlRadius
                color: root.look.errorWash
                RowLayout {
                    id: warning
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 8
                    MaterialIcon { icon: "\ue002"; size: 20; color: AppTheme.error; Layout.alignment: Qt.AlignTop }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "هذا التحديث إجباري لضمان استقرار ومزامنة بياناتك مع السيرفر دون انقطاع."
                        font.pixelSize: 13
                        color: AppTheme.error
                    }
                }
            }
            Label {
                visible: root.releaseNotes !== ""
                Layout.fillWidth: true
                text: "ما الجديد في هذا التحديث؟"
                font.bold: true
                font.pixelSize: 15
            }
            Rectangle {
                visible: root.releaseNotes !== ""
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(160, notes.implicitHeight + 20)
                radius: AppTheme.controlRadius
                color: root.look.background
                border.color: root.look.border
                Flickable {
                    anchors.fill: parent
                    anchors.margins: 10
                    contentHeight: notes.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Label {
                        id: notes
                        objectName: "releaseNotes"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.releaseNotes
                        font.pixelSize: 13
                        lineHeight: 1.4
                    }
                }
            }
            Button {
                objectName: "downloadButton"
                Layout.fillWidth: true
                highlighted: true
                text: "تحديث التطبيق الآن"
                Material.accent: root.accent
                onClicked: root.prompter.download(root.downloadUrl)
                contentItem: Item {
                    implicitHeight: downloadRow.implicitHeight
                    Row {
                        id: downloadRow
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon { icon: "\uf090"; size: 20; color: AppTheme.onAccent }
                        Label { text: "تحديث التطبيق الآن"; font.bold: true; font.pixelSize: 15; color: AppTheme.onAccent }
                    }
                }
            }
            Button {
                objectName: "remindLaterButton"
                visible: !root.mandatory
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "تذكيري لاحقاً"
                Material.foreground: root.look.mutedText
                onClicked: root.prompter.remindLater()
            }
        }
    }
}
