import QtQuick
import QtQuick.Controls.Material
import Zelmora

// What the root window holds: the chosen screen (when another one is chosen, the old fades out and the new fades in
// over 500 ms), the routes the navigator pushes over it, and the snackbars above all. Escape is the back action.
Item {
    id: frame

    property url homeSource

    Item {
        id: home
        objectName: "homeLayer"
        anchors.fill: parent

        // Which of the two screens is shown: 0, 1, or -1 before the first.
        property int shown: -1
        readonly property var screens: [firstScreen, secondScreen]
        readonly property Item currentItem: shown < 0 ? null : screens[shown].item
        readonly property bool busy: crossFade.running

        Loader { id: firstScreen; anchors.fill: parent; opacity: 0; visible: opacity > 0 }
        Loader { id: secondScreen; anchors.fill: parent; opacity: 0; visible: opacity > 0 }

        ParallelAnimation {
            id: crossFade
            NumberAnimation {
                target: home.screens[Math.max(home.shown, 0)]
                property: "opacity"
                to: 1
                duration: 500
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                target: home.screens[1 - Math.max(home.shown, 0)]
                property: "opacity"
                to: 0
                duration: 500
                easing.type: Easing.InOutQuad
            }
            onFinished: frame.unloadHidden()
        }
    }
    Item {
        id: routeLayer
        objectName: "routeLayer"
        anchors.fill: parent
    }
    Item {
        id: snackbarLayer
        objectName: "snackbarLayer"
        anchors.fill: parent
    }

    // The screen that is not shown gives up its item, so that only the chosen screen keeps state.
    function unloadHidden() {
        const hidden = home.screens[1 - Math.max(home.shown, 0)]
        hidden.source = ""
        hidden.opacity = 0
    }

    function showHome() {
        if (crossFade.running) {
            crossFade.complete()
            unloadHidden()
        }
        const first = home.shown < 0
        const leaving = home.screens[Math.max(home.shown, 0)]
        home.shown = first ? 0 : 1 - home.shown
        const entering = home.screens[home.shown]
        entering.source = homeSource
        if (first) {
            entering.opacity = 1
            return
        }
        entering.z = 1
        leaving.z = 0
        crossFade.start()
    }

    onHomeSourceChanged: if (home.shown >= 0) showHome()

    Shortcut {
        sequence: "Esc"
        onActivated: Navigator.closeTopRoute()
    }

    Component.onCompleted: {
        Navigator.attach(home, routeLayer, snackbarLayer)
        showHome()
    }
}
