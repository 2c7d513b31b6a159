import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The inventory's sort choice: by name or by quantity, up or down. A choice applies at once behind the open sheet.
BottomSheet {
    id: root

    property var inventory: null

    component Option: ItemDelegate {
        id: option
        property string value
        property string glyph
        readonly property bool chosen: root.inventory !== null && root.inventory.sortOption === value
        x: 20
        width: parent.width - 40
        height: 56
        background: Rectangle {
            radius: AppTheme.controlRadius
            color: option.chosen ? AppTheme.primaryTint : "transparent"
            border.color: option.chosen ? AppTheme.primary : AppTheme.border
            border.width: option.chosen ? 2 : 1
        }
        contentItem: RowLayout {
            spacing: 12
            MaterialIcon { icon: option.glyph; size: 22; color: option.chosen ? AppTheme.primary : AppTheme.mutedText }
            Label { Layout.fillWidth: true; text: option.value; font.bold: option.chosen; color: AppTheme.text }
            MaterialIcon { visible: option.chosen; icon: "\ue86c"; size: 22; color: AppTheme.primary }
        }
        onClicked: root.inventory.sortOption = value
    }
    component Direction: Button {
        property bool up
        readonly property bool chosen: root.inventory !== null && root.inventory.isAscending === up
        Layout.fillWidth: true
        height: 48
        highlighted: chosen
        Material.background: chosen ? AppTheme.brand : AppTheme.card
        Material.foreground: chosen ? AppTheme.onAccent : AppTheme.text
        onClicked: root.inventory.isAscending = up
    }

    Item { width: 1; height: 12 }
    RowLayout {
        x: 20
        width: parent.width - 40
        Label { Layout.fillWidth: true; text: "ترتيب المنتجات حسب"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
        ToolButton { text: "\ue5cd"; font.family: AppTheme.iconFont; font.pixelSize: 22; onClicked: root.close(undefined) }
    }
    Item { width: 1; height: 8 }
    Option { objectName: "sortByName"; value: "الاسم"; glyph: "\ue262" }
    Item { width: 1; height: 10 }
    Option { objectName: "sortByQuantity"; value: "العدد"; glyph: "\ue242" }
    Item { width: 1; height: 12 }
    Rectangle { x: 20; width: parent.width - 40; height: 1; color: AppTheme.border }
    Label { width: parent.width; leftPadding: 20; rightPadding: 20; topPadding: 12; bottomPadding: 8; text: "اتجاه الترتيب"; font.bold: true; color: AppTheme.mutedText }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Direction { objectName: "ascending"; up: true; text: "تصاعدي" }
        Direction { objectName: "descending"; up: false; text: "تنازلي" }
    }
    Item { width: 1; height: 24 }
}
