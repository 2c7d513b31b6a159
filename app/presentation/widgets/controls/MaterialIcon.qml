import QtQuick
import QtQuick.Controls.Material
import Zelmora

// One glyph of the Material icon font, given by its code point ("\ue8b6").
Label {
    property alias icon: glyph.text
    property int size: 24

    id: glyph
    font.family: AppTheme.iconFont
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
