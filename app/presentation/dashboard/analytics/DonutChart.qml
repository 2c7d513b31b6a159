import QtQuick
import Zelmora

// A ring of shares: one arc per entry of `slices` (maps with "share", 0..1, and "colour"), clockwise from the top,
// over a faint full ring; an empty ring when there is nothing to share.
Canvas {
    id: root

    property var slices: []
    property real thickness: 16
    property color track: AppTheme.border

    implicitWidth: 120
    implicitHeight: 120
    onSlicesChanged: requestPaint()
    onTrackChanged: requestPaint()

    onPaint: {
        const context = getContext("2d")
        context.reset()
        const radius = Math.min(width, height) / 2 - thickness / 2
        const centreX = width / 2
        const centreY = height / 2
        context.lineWidth = thickness
        context.strokeStyle = track
        context.beginPath()
        context.arc(centreX, centreY, radius, 0, 2 * Math.PI)
        context.stroke()
        let start = -Math.PI / 2
        for (const slice of slices) {
            const sweep = slice.share * 2 * Math.PI
            if (sweep <= 0)
                continue
            context.strokeStyle = slice.colour
            context.beginPath()
            context.arc(centreX, centreY, radius, start, start + sweep)
            context.stroke()
            start += sweep
        }
    }
}
