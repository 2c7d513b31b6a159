import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// What one warehouse holds: the number of products and of pieces, a search and one read-only card per product.
BottomSheet {
    id: root

    property WarehouseProductsState sheetState
    maxHeightRatio: 0.85

    Item { width: 1; height: 8 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Rectangle {
            width: 48; height: 48; radius: AppTheme.rowRadius
            color: AppTheme.primaryTint
            MaterialIcon { anchors.centerIn: parent; icon: "\ue1a1"; size: 26; color: AppTheme.brand }
        }
        Column {
            Layout.fillWidth: true
            Label { text: root.sheetState ? root.sheetState.title : ""; font.bold: true; font.pixelSize: 17; color: AppTheme.text }
            Label { objectName: "productsSummary"; text: root.sheetState ? root.sheetState.summary : ""; font.pixelSize: 12; color: AppTheme.mutedText }
        }
        ToolButton { text: "\ue5c9"; font.family: AppTheme.iconFont; font.pixelSize: 24; onClicked: root.close(undefined) }
    }
    Item { width: 1; height: 10 }
    FormField {
        id: search
        objectName: "warehouseSearch"
        x: 20
        width: parent.width - 40
        placeholder: "ابحث عن منتج داخل هذا المخزن..."
        icon: "\ue8b6"
        onEdited: root.sheetState.query = text
        ToolButton {
            visible: search.text.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            onClicked: { search.text = ""; root.sheetState.query = "" }
        }
    }
    Item { width: 1; height: 10 }
    ListView {
        id: list
        objectName: "warehouseProducts"
        x: 20
        width: parent.width - 40
        height: Math.max(220, root.height * root.maxHeightRatio - 200)
        clip: true
        spacing: 10
        model: root.sheetState ? root.sheetState.products : null
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            required property string name
            required property string category
            required property string priceText
            required property string stockText
            required property string unit
            width: list.width
            height: 76
            radius: AppTheme.cardRadius
            color: AppTheme.background
            border.color: AppTheme.border
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Rectangle {
                    width: 44; height: 44; radius: AppTheme.controlRadius
                    color: AppTheme.primaryTint
                    MaterialIcon { anchors.centerIn: parent; icon: "\ue2c8"; size: 22; color: AppTheme.brand }
                }
                Column {
                    Layout.fillWidth: true
                    spacing: 4
                    Label { width: parent.width; text: name; elide: Text.ElideRight; font.bold: true; color: AppTheme.text }
                    Row {
                        spacing: 8
                        Rectangle {
                            visible: category.length > 0
                            height: 20; radius: AppTheme.badgeRadius
                            width: categoryLabel.implicitWidth + 12
                            color: Qt.alpha(AppTheme.mid, 0.15)
                            Label { id: categoryLabel; anchors.centerIn: parent; text: category; font.pixelSize: 11; color: AppTheme.mutedText }
                        }
                        Label { text: priceText; font.pixelSize: 12; color: AppTheme.brand }
                    }
                }
                Rectangle {
                    objectName: "heldQuantity"
                    width: 80; height: 52; radius: AppTheme.controlRadius
                    color: Qt.alpha(AppTheme.success, 0.12)
                    Column {
                        anchors.centerIn: parent
                        Label { anchors.horizontalCenter: parent.horizontalCenter; text: stockText; font.weight: Font.Black; color: AppTheme.success }
                        Label { anchors.horizontalCenter: parent.horizontalCenter; text: unit; font.pixelSize: 11; color: AppTheme.success }
                    }
                }
            }
        }
        Column {
            objectName: "noWarehouseProducts"
            anchors.centerIn: parent
            visible: list.count === 0
            spacing: 8
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue2c8"; size: 72; color: AppTheme.border }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد منتجات مسجلة بهذا المخزن"; font.bold: true; color: AppTheme.text }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "يمكنك تحويل المنتجات إلى هذا المخزن من شاشة التحويلات"; font.pixelSize: 12; color: AppTheme.mutedText }
        }
    }
    Item { width: 1; height: 16 }
}
