import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The restore's progress over everything else. It cannot be dismissed: taps outside the card and the back action
// do nothing; it closes when the restore says so.
Item {
    id: root

    required property RestoreProgress progress
    signal closeRequested()

    // The theme of the window it opens over, read once: the colours stay as the restore found them.
    property bool dark: false
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)
    onParentChanged: {
        if (parent)
            dark = parent.Material.theme === Material.Dark
    }
    Component.onCompleted: forceActiveFocus()
    Material.theme: dark ? Material.Dark : Material.Light

    // The window's Escape shortcut is the back action; taken here, it never reaches it.
    focus: true
    Keys.onShortcutOverride: event => event.accepted = true
    Keys.onPressed: event => event.accepted = true

    Connections {
        target: root.progress
        function onDialogOpenChanged() {
            if (!root.progress.dialogOpen)
                root.closeRequested()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: root.look.veil
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "restoreCard"
        anchors.centerIn: parent
        width: Math.max(320, Math.min(480, root.width - 48))
        height: column.implicitHeight + 48
        radius: AppTheme.panelRadius
        color: root.look.surface

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 56
                implicitHeight: 56
                running: true
                Material.accent: AppTheme.brand
            }
            Label {
                objectName: "statusText"
                Layout.fillWidth: true
                text: root.progress.statusText
                font.bold: true
                font.pixelSize: 17
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: root.look.text
            }
            ProgressBar {
                objectName: "progressBar"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: root.progress.value
                Material.accent: AppTheme.brand
            }
            Label {
                Layout.fillWidth: true
                text: "يرجى عدم إغلاق التطبيق أثناء استعادة البيانات"
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: root.look.mutedText
            }
        }
    }
}
