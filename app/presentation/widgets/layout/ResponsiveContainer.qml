import QtQuick
import Zelmora

// Keeps a page's body at a readable width: the content is indented equally on both sides so it is never wider than
// `maxWidth` (800 for settings-type pages, 1000 for lists, 1100 for wide tables and reports). No vertical indent.
Item {
    id: root

    default property alias content: body.data
    property real maxWidth: 800
    readonly property real sideIndent: LayoutRules.containerIndent(width, maxWidth)

    Item {
        id: body
        x: root.sideIndent
        width: root.width - 2 * root.sideIndent
        height: root.height
    }
}
