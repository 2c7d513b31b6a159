import QtQuick
import QtQuick.Controls.Material
import Zelmora

// A sun while the dark look shows, a moon while the light one does.
ToolButton {
    implicitWidth: 44
    implicitHeight: 44
    font.family: AppTheme.iconFont
    font.pixelSize: 22
    text: AppTheme.dark ? "\ue518" : "\ue51c"
    Material.foreground: AppTheme.themeToggle
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: "تبديل المظهر"
}
