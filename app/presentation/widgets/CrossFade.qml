import QtQuick

// Shows one screen at a time: show() puts a new one in, and the old one fades out as the new one fades in over
// `duration`. The first screen appears at once. Only the shown screen keeps its item (and its state), besides the one
// prepare() makes ahead: hidden, a little at a time between frames, and taken by the next show() of its source
// (without properties) rather than made then, so that show() costs only the fade.
Item {
    id: root

    property int duration: 500
    // Which of the two loaders holds the shown screen: 0, 1, or -1 before the first.
    property int shown: -1
    readonly property var screens: [firstScreen, secondScreen]
    readonly property Item currentItem: shown < 0 ? null : screens[shown].item
    readonly property bool busy: crossFade.running

    Loader { id: firstScreen; anchors.fill: parent; opacity: 0; visible: opacity > 0 }
    Loader { id: secondScreen; anchors.fill: parent; opacity: 0; visible: opacity > 0 }

    ParallelAnimation {
        id: crossFade
        NumberAnimation {
            target: root.screens[Math.max(root.shown, 0)]
            property: "opacity"
            to: 1
            duration: root.duration
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: root.screens[1 - Math.max(root.shown, 0)]
            property: "opacity"
            to: 0
            duration: root.duration
            easing.type: Easing.InOutQuad
        }
        onFinished: root.unloadHidden()
    }

    function unloadHidden() {
        const hidden = screens[1 - Math.max(shown, 0)]
        hidden.source = ""
        hidden.opacity = 0
    }

    // Makes `source` ahead in the hidden loader, or lets the one made go with an empty source. While a fade runs
    // nothing is made: the hidden loader holds the screen fading out.
    function prepare(source) {
        if (crossFade.running)
            return
        const hidden = screens[1 - Math.max(shown, 0)]
        if (String(hidden.source) === String(source))
            return
        hidden.asynchronous = true
        hidden.source = source
    }

    function show(source, properties) {
        if (crossFade.running) {
            crossFade.complete()
            unloadHidden()
        }
        const first = shown < 0
        const leaving = screens[Math.max(shown, 0)]
        shown = first ? 0 : 1 - shown
        const entering = screens[shown]
        const made = !first && properties === undefined && String(entering.source) === String(source)
        // A screen still being made ahead is finished now.
        entering.asynchronous = false
        if (!made)
            entering.setSource(source, properties || {})
        if (first) {
            entering.opacity = 1
            return
        }
        entering.z = 1
        leaving.z = 0
        crossFade.start()
    }
}
