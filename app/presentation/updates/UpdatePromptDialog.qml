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

    readonly property color accent: mandatory ? "#EF4444" : "#6366F1"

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
                color: root.dark ? "#334155" : "#F1F5F9"
                Label {
                    id: chip
                    objectName: "versionChip"
                    anchors.centerIn: parent
                    text: root.versionChip
                    font.pixelSize: 13
                    color: root.dark ? "#CBD5E1" : "#475569"
                }
            }
            Rectangle {
                objectName: "mandatoryWarning"
                visible: root.mandatory
                Layout.fillWidth: true
                Layout.preferredHeight: warning.implicitHeight + 20
                radius: 12
                color: root.dark ? Qt.rgba(0.94, 0.27, 0.27, 0.15) : "#FEF2F2"
                RowLayout {
                    id: warning
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 8
                    MaterialIcon { icon: "\ue002"; size: 20; color: "#EF4444"; Layout.alignment: Qt.AlignTop }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "هذا التحديث إجباري لضمان استقرار ومزامنة بياناتك مع السيرفر دون انقطاع."
                        font.pixelSize: 13
                        color: "#EF4444"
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
                radius: 12
                color: root.dark ? "#0F172A" : "#F8FAFC"
                border.color: root.dark ? "#334155" : "#E2E8F0"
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
                        MaterialIcon { icon: "\uf090"; size: 20; color: "white" }
                        Label { text: "تحديث التطبيق الآن"; font.bold: true; font.pixelSize: 15; color: "white" }
                    }
                }
            }
            Button {
                objectName: "remindLaterButton"
                visible: !root.mandatory
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "تذكيري لاحقاً"
                Material.foreground: root.dark ? "#94A3B8" : "#64748B"
                onClicked: root.prompter.remindLater()
            }
        }
    }
}
