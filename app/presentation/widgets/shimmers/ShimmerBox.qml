import QtQuick
import Zelmora

// One shape of a placeholder, tinted by the ShimmerArea `area` it stands in: the base colour with the area's band
// passing over it.
Rectangle {
    id: box

    required property ShimmerArea area
    // The band's centre and half width in this shape's own width fractions.
    readonly property real bandCentre: width > 0 ? (area.phase * area.width - box.mapToItem(area, 0, 0).x) / width : 0
    readonly property real bandHalf: width > 0 ? area.width * 0.15 / width : 1

    function shadeAt(position) {
        const distance = Math.min(1, Math.abs(position - bandCentre) / bandHalf)
        return Qt.tint(area.highlightColor, Qt.rgba(area.baseColor.r, area.baseColor.g, area.baseColor.b, distance))
    }
    function clamped(position) { return Math.max(0, Math.min(1, position)) }

    radius: AppTheme.smallRadius
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: box.shadeAt(0) }
        GradientStop { position: box.clamped(box.bandCentre - box.bandHalf); color: box.shadeAt(box.clamped(box.bandCentre - box.bandHalf)) }
        GradientStop { position: box.clamped(box.bandCentre); color: box.shadeAt(box.clamped(box.bandCentre)) }
        GradientStop { position: box.clamped(box.bandCentre + box.bandHalf); color: box.shadeAt(box.clamped(box.bandCentre + box.bandHalf)) }
        GradientStop { position: 1; color: box.shadeAt(1) }
    }
}
