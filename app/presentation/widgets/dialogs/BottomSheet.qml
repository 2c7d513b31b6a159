import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The frame of a bottom sheet: the screen behind is darkened, the sheet stands at the bottom centre, full width up
// to 620, with rounded top corners, as tall as its content (a Column of full-width children) up to `maxHeightRatio`
// of the window. A tap outside closes it without a result when `dismissible`; `close(result)` closes it with one.
Item {
    id: root

    default property alias content: body.data
    property bool dismissible: true
    property real maxHeightRatio: 0.9
    readonly property bool dark: themeAtOpening
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)
    readonly property alias sheet: sheet

    property bool themeAtOpening: false
    Component.onCompleted: themeAtOpening = AppTheme.dark

    function close(result) { Navigator.closeRoute(root, result) }

    Material.theme: dark ? Material.Dark : Material.Light

    Rectangle {
        anchors.fill: parent
        color: AppTheme.scrim
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.dismissible) root.close(undefined)
    }

    Rectangle {
        id: sheet
        objectName: "sheetPanel"
        anchors.horizontalCenter: parent.horizontalCenter
        width: LayoutRules.sheetWidth(root.width)
        // The content starts 20 below the top; the lower corners' radius runs past the window's edge.
        height: Math.min(body.y + body.implicitHeight + AppTheme.sheetRadius, root.height * root.maxHeightRatio)
        y: root.height - height + (shown ? AppTheme.sheetRadius : height)
        radius: AppTheme.sheetRadius
        color: root.look.surface
        clip: true

        property bool shown: false
        Component.onCompleted: shown = true
        Behavior on y { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }

        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 40
            height: 4
            radius: 2
            color: root.look.disabledText
        }

        Column {
            id: body
            y: 20
            width: sheet.width
        }
    }
}
