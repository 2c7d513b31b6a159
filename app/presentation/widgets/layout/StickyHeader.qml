import QtQuick

// The pinned header of a list (a ListView's header with headerPositioning: ListView.OverlayHeader): full width and
// `extent` high, so it never shrinks while the list scrolls beneath it.
Item {
    default property alias content: body.data
    property real extent: 70

    width: parent ? parent.width : implicitWidth
    height: extent
    z: 2

    Item {
        id: body
        anchors.fill: parent
    }
}
