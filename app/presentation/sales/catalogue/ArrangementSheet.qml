import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// How the point of sale arranges and orders its products: a layout tile keeps the sheet open while the screen
// behind switches; a sort row chooses and closes. Both choices are kept across restarts by the settings.
BottomSheet {
    id: root

    property SalesViewState viewState
    readonly property string sortOption: viewState && viewState.sales ? viewState.sales.catalogue.sortOption : ""

    Label { width: parent.width; leftPadding: 20; rightPadding: 20; text: "نمط عرض المنتجات"; font.bold: true; font.pixelSize: 17; color: AppTheme.text }
    Item { width: parent.width; height: 10 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        Repeater {
            model: root.viewState ? root.viewState.layoutChoices() : []
            Rectangle {
                required property var modelData
                readonly property bool chosen: root.viewState.layoutMode === modelData.key
                objectName: "layout_" + modelData.key
                Layout.fillWidth: true
                Layout.preferredHeight: 76
                radius: AppTheme.rowRadius
                color: chosen ? AppTheme.brand : root.look.sunken
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: modelData.icon
                        color: chosen ? AppTheme.onAccent : AppTheme.mutedText
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        font.bold: chosen
                        color: chosen ? AppTheme.onAccent : AppTheme.mutedText
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: root.viewState.setLayoutMode(modelData.key) }
            }
        }
    }
    Item { width: parent.width; height: 14 }
    Rectangle { x: 20; width: parent.width - 40; height: 1; color: AppTheme.border }
    Item { width: parent.width; height: 14 }
    Label { width: parent.width; leftPadding: 20; rightPadding: 20; text: "ترتيب المنتجات حسب"; font.bold: true; font.pixelSize: 17; color: AppTheme.text }
    Item { width: parent.width; height: 10 }
    Column {
        x: 20
        width: parent.width - 40
        spacing: 8
        Repeater {
            model: root.viewState ? root.viewState.sortChoices() : []
            Rectangle {
                required property var modelData
                readonly property bool chosen: root.sortOption === modelData.key
                readonly property color tone: root.dark ? AppTheme.onAccent : AppTheme.primary
                objectName: "sort_" + modelData.key
                width: parent.width
                height: 50
                radius: AppTheme.controlRadius
                color: chosen ? Qt.alpha(AppTheme.brand, 0.1) : "transparent"
                border.width: chosen ? 1.5 : 0
                border.color: tone
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 12
                    MaterialIcon { icon: modelData.icon; size: 20; color: chosen ? tone : AppTheme.mutedText }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.label
                        font.bold: chosen
                        color: chosen ? tone : AppTheme.text
                    }
                    MaterialIcon { visible: chosen; icon: "\ue86c"; size: 20; color: tone }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        const viewState = root.viewState
                        const key = modelData.key
                        root.close(undefined)
                        viewState.setSortOption(key)
                    }
                }
            }
        }
    }
    Item { width: parent.width; height: 20 }
}
