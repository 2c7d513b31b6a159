import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The screen a signed-in owner or staff member works in: three tabs, with a navigation rail at the side from 800 wide
// (extended with titles from 1100) and a floating bottom bar below. The selected tab's screen cross-fades in over
// 300 ms and is built anew each time; the back action goes to the dashboard, then asks whether to leave.
Rectangle {
    id: root

    readonly property bool wide: LayoutRules.showsNavigationRail(width)
    readonly property bool extended: LayoutRules.extendsNavigationRail(width)
    readonly property string title: shell.tabs[shell.currentIndex].title

    color: AppTheme.background

    function back() { shell.back() }

    MainViewState {
        id: shell
        onCurrentIndexChanged: root.showTab()
    }

    function showTab() {
        const tab = shell.tabs[shell.currentIndex]
        tabScreens.show(tab.source, tab.built ? {} : {name: tab.title})
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            id: rail
            objectName: "navigationRail"
            visible: root.wide
            Layout.fillHeight: true
            tabs: shell.tabs
            currentIndex: shell.currentIndex
            extended: root.extended
            unreadBadge: shell.unreadBadge
            onSelected: index => shell.navigateTo(index)
            onBellClicked: shell.openNotifications()

            SyncIndicator {
                objectName: "railSyncIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
            }
            ThemeToggle {
                objectName: "railThemeToggle"
                anchors.horizontalCenter: parent.horizontalCenter
                onClicked: shell.switchTheme()
            }
        }
        Rectangle {
            visible: root.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: AppTheme.border
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                id: titleBar
                objectName: "titleBar"
                width: parent.width
                height: 60
                z: 1
                color: AppTheme.surface

                Label {
                    objectName: "shellTitle"
                    anchors.centerIn: parent
                    text: root.title
                    font.bold: true
                    font.pixelSize: 19
                    color: AppTheme.text
                }
                ThemeToggle {
                    objectName: "barThemeToggle"
                    visible: !root.wide
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    onClicked: shell.switchTheme()
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    spacing: 4
                    SyncIndicator {
                        objectName: "barSyncIndicator"
                        visible: !root.wide
                    }
                    // The rail carries the bell when it shows.
                    NotificationBell {
                        objectName: "titleBell"
                        visible: !root.wide
                        badge: shell.unreadBadge
                        onClicked: shell.openNotifications()
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppTheme.border
                }
            }

            CrossFade {
                id: tabScreens
                objectName: "tabScreens"
                anchors.top: titleBar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                duration: 300
            }

            NavigationBar {
                objectName: "navigationBar"
                visible: !root.wide
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 32, 480)
                tabs: shell.tabs
                currentIndex: shell.currentIndex
                onSelected: index => shell.navigateTo(index)
            }
        }
    }

    NotificationBanner {
        objectName: "notificationBanner"
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        controller: shell.notifications
        onTapped: shell.openNotifications()
    }

    Component.onCompleted: if (tabScreens.shown < 0) showTab()
}
