import QtQuick
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Zelmora

// The frame of a centred dialog: the screen behind is blurred and darkened, the card is `preferredWidth` kept between
// 320 and 480 (and inside the window's insets), rounded, as tall as its content (a Column of full-width children) up
// to the window's height. Its look is the theme's at the moment it opens. A tap outside closes it without a result
// when `dismissible`; `close(result)` closes it with one.
Item {
    id: root

    default property alias content: body.data
    property bool dismissible: true
    property real preferredWidth: AppTheme.dialogMaxWidth
    property real maxCardWidth: AppTheme.dialogMaxWidth
    property int maxCardHeight: height - 2 * AppTheme.dialogInsetV
    property color cardColor: look.surface
    readonly property bool dark: themeAtOpening
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)
    readonly property alias card: card
    // What shows blurred behind the dialog, captured once: the screen route it opened over, or the home. Looked up
    // again when the routes change (that screen may close under it), and none once the dialog is closed or out of
    // the window, so that the capture lets go of the screen before either of them is torn down.
    readonly property Item backdrop: visible && Window.window && Navigator.depth > 0 ? Navigator.backdropOf(root) : null

    property bool themeAtOpening: false
    Component.onCompleted: themeAtOpening = AppTheme.dark

    function close(result) { Navigator.closeRoute(root, result) }

    Material.theme: dark ? Material.Dark : Material.Light

    // A child of the dialog rather than a source made inline, so that it takes the window's hold on the screen it
    // captures when it enters the window and gives it back when it leaves it.
    ShaderEffectSource {
        id: capture
        anchors.fill: parent
        visible: false
        sourceItem: root.backdrop
        live: false
    }
    FastBlur {
        anchors.fill: parent
        radius: 32
        visible: root.backdrop !== null
        source: capture
    }
    Rectangle {
        anchors.fill: parent
        color: AppTheme.scrim
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (root.dismissible) root.close(undefined)
    }

    Rectangle {
        id: card
        objectName: "dialogCard"
        anchors.centerIn: parent
        width: Math.min(root.width - 2 * AppTheme.dialogInsetH,
                        Math.max(AppTheme.dialogMinWidth, Math.min(root.maxCardWidth, root.preferredWidth)))
        height: Math.min(body.implicitHeight, root.maxCardHeight)
        radius: AppTheme.dialogRadius
        color: root.cardColor
        // Clipped to its rounded shape, so that tinted header bands keep the corners.
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: card.width
                height: card.height
                radius: card.radius
            }
        }
        scale: 0.9
        opacity: 0
        Component.onCompleted: { scale = 1; opacity = 1 }
        Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 180 } }

        MouseArea { anchors.fill: parent }

        Column {
            id: body
            width: card.width
        }
    }
}
