import QtQuick

// Two soft glows over a screen's background, the splash's and the logout screen's: one from beyond the top corner,
// one from below the middle, each its colour at the centre fading out halfway to its edge. Painted once into a
// picture (again when a colour or the size changes), so that each frame of the screen's animations draws one
// picture instead of working out two gradients for every pixel.
Canvas {
    id: root

    property color upperColour: "transparent"
    property color lowerColour: "transparent"

    onUpperColourChanged: requestPaint()
    onLowerColourChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    // A glow over the square at (x, y) whose side is `side`.
    function glow(context, x, y, side, colour) {
        const middleX = x + side / 2
        const middleY = y + side / 2
        const gradient = context.createRadialGradient(middleX, middleY, 0, middleX, middleY, side / 2)
        gradient.addColorStop(0, colour)
        gradient.addColorStop(0.5, Qt.alpha(colour, 0))
        context.fillStyle = gradient
        context.fillRect(x, y, side, side)
    }

    onPaint: {
        const context = getContext("2d")
        context.clearRect(0, 0, width, height)
        glow(context, -width * 0.2, -height * 0.3, width * 0.8, upperColour)
        glow(context, width * 0.5, height * 0.45, width * 0.7, lowerColour)
    }
}
