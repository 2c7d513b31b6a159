import QtQuick
import QtQuick.Controls.Material
import Zelmora

// What the root window holds: the chosen screen (a 500 ms cross-fade when it changes to another one), the routes the
// navigator pushes over it, and the snackbars above all. Escape is the back action.
Item {
    id: frame

    property url homeSource

    StackView {
        id: home
        objectName: "homeStack"
        anchors.fill: parent

        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.InOutQuad }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 500; easing.type: Easing.InOutQuad }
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

    onHomeSourceChanged: if (home.depth > 0) home.replace(homeSource)

    Shortcut {
        sequence: "Esc"
        onActivated: Navigator.closeTopRoute()
    }

    Component.onCompleted: {
        Navigator.attach(home, routeLayer, snackbarLayer)
        home.push(homeSource, {}, StackView.Immediate)
    }
}
