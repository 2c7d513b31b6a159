import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One entry of the account forms: a hint instead of a label, an icon at its start and, for a password, an eye that
// shows or hides its characters; an `action` glyph puts a button at its end that takes its own room, so the text
// never runs under it (a barcode field's camera). Every entry is laid out right to left like the screen (the icon at the start, the
// eye at the end); the text of a `leftToRight` entry (e-mail, phone, password) runs left to right inside it.
Rectangle {
    id: root

    property alias text: input.text
    property string placeholder
    property string icon
    property color iconColor: AppTheme.mutedText
    property bool leftToRight: false
    property bool password: false
    property bool obscured: false
    property int inputMethodHints: Qt.ImhNone
    property string action
    property string actionHint
    readonly property alias input: input

    signal edited()
    signal accepted()
    signal toggleObscured()
    signal actionClicked()

    implicitHeight: 54
    radius: AppTheme.rowRadius
    color: AppTheme.background
    border.color: input.activeFocus ? AppTheme.primary : AppTheme.border
    border.width: input.activeFocus ? 2 : 1

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: root.password || root.action.length > 0 ? 4 : 14
        spacing: 10

        MaterialIcon {
            objectName: "fieldIcon"
            icon: root.icon
            size: 22
            color: root.iconColor
            visible: root.icon.length > 0
        }
        TextField {
            id: input
            objectName: "input"
            LayoutMirroring.enabled: !root.leftToRight
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            placeholderText: root.placeholder
            placeholderTextColor: AppTheme.mutedText
            color: AppTheme.text
            font.pixelSize: 15
            horizontalAlignment: TextInput.AlignLeft
            echoMode: root.password && root.obscured ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: root.inputMethodHints
            topPadding: 0
            bottomPadding: 0
            leftPadding: 0
            rightPadding: 0
            background: null
            onTextEdited: root.edited()
            onAccepted: root.accepted()
        }
        ToolButton {
            objectName: "eyeButton"
            visible: root.password
            text: root.obscured ? "\ue8f5" : "\ue8f4"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.mutedText
            onClicked: root.toggleObscured()
        }
        ToolButton {
            objectName: "fieldAction"
            visible: root.action.length > 0
            text: root.action
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.primary
            ToolTip.visible: hovered && root.actionHint.length > 0
            ToolTip.text: root.actionHint
            onClicked: root.actionClicked()
        }
    }
}
