import QtQuick
import QtQuick.Controls.Material
import Zelmora

ApplicationWindow {
    id: root
    width: 1280
    height: 720
    visible: true
    title: "Zelmora"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: ZelmoraApp.darkMode ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    color: AppTheme.background

    Binding {
        target: AppTheme
        property: "dark"
        value: ZelmoraApp.darkMode
    }

    AppFrame {
        anchors.fill: parent
        homeSource: ZelmoraApp.homeUrl
        upcomingSource: ZelmoraApp.upcomingHomeUrl
    }
}
