import QtQuick
import Zelmora

// A loading placeholder: the ShimmerBox shapes inside are drawn in the base colour, and a lighter band sweeps
// across the whole area from left to right every 1.5 s. The colours follow the theme.
Item {
    id: root

    readonly property color baseColor: AppTheme.skeleton
    readonly property color highlightColor: AppTheme.skeletonShine
    // Where the band's centre is, as a fraction of the area's width (it starts and ends outside the area).
    property real phase: -0.5

    NumberAnimation on phase {
        from: -0.5
        to: 1.5
        duration: 1500
        loops: Animation.Infinite
        running: root.visible
    }
}
