import QtQuick
import QtQuick.Controls.Material
import Zelmora

// What the root window holds: the chosen screen (when another one is chosen, the old fades out and the new fades in
// over 500 ms; the upcoming one, when there is one, is made ahead behind it), the floating calculator over it (made
// when first shown), the routes the navigator pushes over both, and the snackbars above all. Escape is the back
// action: it closes the snackbar or the top route, and with neither it goes to the screen's own back(), when it has
// one.
Item {
    id: frame

    property url homeSource
    // The screen the chosen one will give way to, made hidden ahead of its turn; empty when none.
    property url upcomingSource

    // The surface that Material's own controls draw on (combo boxes and their lists, menus, panes) is the theme's,
    // not Material's neutral grey (in its dark look far lighter than the dark slate screens): every screen,
    // sheet and dialog inherits it from here.
    Material.background: AppTheme.surface

    CrossFade {
        id: home
        objectName: "homeLayer"
        anchors.fill: parent
    }
    // Over the chosen screen and under everything the navigator pushes. Its items are made the first time the
    // setting shows it, not with the window; its file is named by address (set below) rather than written inline,
    // so the graphical effects it imports, and the shader libraries they load, stay off the way to the first frame.
    FloatingCalculatorState {
        id: calculatorState
    }
    Loader {
        id: calculatorLoader
        objectName: "floatingCalculator"
        anchors.fill: parent
        active: calculatorState.made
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

    onHomeSourceChanged: if (home.shown >= 0) home.show(homeSource)
    onUpcomingSourceChanged: if (home.shown >= 0) home.prepare(upcomingSource)

    Shortcut {
        sequence: "Esc"
        onActivated: {
            if (Navigator.depth > 0 || Navigator.hasSnackbar)
                Navigator.closeTopRoute()
            else if (home.currentItem && typeof home.currentItem.back === "function")
                home.currentItem.back()
        }
    }

    Component.onCompleted: {
        Navigator.attach(home, routeLayer, snackbarLayer)
        calculatorLoader.setSource(Qt.resolvedUrl("../widgets/tools/FloatingCalculator.qml"),
                                   { calculator: calculatorState })
        home.show(homeSource)
        home.prepare(upcomingSource)
    }
}
