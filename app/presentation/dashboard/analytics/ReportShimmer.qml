import QtQuick
import QtQuick.Layouts
import Zelmora

// The placeholder of the reports page: a row of tiles (how many and their shape follow the window's width) over a
// block 180 high. It does not scroll.
ShimmerArea {
    id: root

    property real windowWidth: Window.width
    readonly property int tiles: LayoutRules.reportTileCount(windowWidth)
    readonly property real tileRatio: LayoutRules.reportTileRatio(windowWidth)
    readonly property real tileWidth: (width - (tiles - 1) * 12) / tiles

    implicitHeight: tileWidth / tileRatio + 16 + 180

    Row {
        id: tileRow
        width: root.width
        spacing: 12
        Repeater {
            objectName: "reportTiles"
            model: root.tiles
            delegate: ShimmerBox {
                area: root
                width: root.tileWidth
                height: root.tileWidth / root.tileRatio
                radius: AppTheme.cardRadius
            }
        }
    }
    ShimmerBox {
        area: root
        y: tileRow.height + 16
        width: root.width
        height: 180
        radius: AppTheme.cardRadius
    }
}
