import QtQuick
import QtQuick.Controls.Material

ApplicationWindow {
    id: root
    width: 1280
    height: 720
    visible: true
    title: "Zelmora Pro"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Light
}
