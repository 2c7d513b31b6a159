import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A new quotation over the quotations controller: the search, the category chips, the product tiles (a tap adds
// one), and while the cart has lines the summary bar that opens the review sheet. Leaving with lines asks first.
Page {
    id: root

    signal closeRequested()

    QuotationCreateViewState {
        id: create
        onCloseRequested: root.closeRequested()
    }
    readonly property var quotations: create.controller

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "إنشاء عرض سعر جديد"
        onBack: create.leave()
        ToolButton {
            objectName: "clearQuotation"
            visible: create.lineCount > 0
            text: "\ue872"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.error
            ToolTip.visible: hovered
            ToolTip.text: "إفراغ السلة"
            onClicked: create.askClear()
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                FormField {
                    id: search
                    objectName: "quotationSearch"
                    Layout.fillWidth: true
                    placeholder: "ابحث عن منتج للإضافة للعرض..."
                    icon: "\ue8b6"
                    text: root.quotations ? root.quotations.searchQuery : ""
                    onEdited: root.quotations.searchQuery = text
                    // A USB scanner types the code and Enter: the code is looked up at once.
                    onAccepted: root.quotations.submitCode(text)
                    ToolButton {
                        visible: search.text.length > 0
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        onClicked: root.quotations.searchQuery = ""
                    }
                }
                RoundButton {
                    objectName: "scanButton"
                    radius: AppTheme.controlRadius
                    text: "\uf206"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 22
                    ToolTip.visible: hovered
                    ToolTip.text: "مسح باركود"
                    onClicked: create.openScanner()
                }
            }

            ListView {
                objectName: "quotationCategories"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                orientation: ListView.Horizontal
                spacing: 8
                model: root.quotations ? root.quotations.categories : []
                delegate: Button {
                    required property string modelData
                    readonly property bool selected: root.quotations && root.quotations.selectedCategory === modelData
                    objectName: "quotationCategory_" + modelData
                    text: modelData
                    flat: !selected
                    highlighted: selected
                    Material.background: selected ? AppTheme.primary : AppTheme.surface
                    Material.foreground: selected ? AppTheme.onAccent : AppTheme.text
                    onClicked: root.quotations.selectedCategory = modelData
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Column {
                    objectName: "noQuotationProducts"
                    visible: create.products.count === 0
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8b6"; size: 56; color: AppTheme.border }
                    Label { text: "لم يتم العثور على منتجات"; color: AppTheme.mutedText }
                }

                GridView {
                    id: grid
                    objectName: "quotationProducts"
                    anchors.fill: parent
                    clip: true
                    readonly property int columns: root.width > 900 ? 5 : root.width > 600 ? 3 : 2
                    cellWidth: Math.floor(width / columns)
                    cellHeight: 150
                    model: create.products
                    delegate: Item {
                        id: tile
                        required property string name
                        required property string detail
                        required property string price
                        required property int index
                        width: grid.cellWidth
                        height: grid.cellHeight
                        Rectangle {
                            objectName: "quotationProduct"
                            anchors.fill: parent
                            anchors.margins: 5
                            radius: AppTheme.rowRadius
                            color: AppTheme.card
                            border.color: AppTheme.border
                            Column {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 4
                                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue1a1"; size: 30; color: AppTheme.brand }
                                Label { width: parent.width; text: tile.name; font.bold: true; elide: Text.ElideRight; horizontalAlignment: Text.AlignHCenter; color: AppTheme.text }
                                Label { width: parent.width; text: tile.detail; font.pixelSize: 11; elide: Text.ElideRight; horizontalAlignment: Text.AlignHCenter; color: AppTheme.mutedText }
                                Row {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    spacing: 6
                                    Label { text: tile.price; font.bold: true; color: AppTheme.success }
                                    MaterialIcon { icon: "\ue147"; size: 18; color: AppTheme.primary }
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: create.addProduct(tile.index)
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "quotationSummary"
                visible: create.lineCount > 0
                Layout.fillWidth: true
                implicitHeight: 72
                radius: AppTheme.cardRadius
                color: AppTheme.card
                border.color: AppTheme.border
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Column {
                        Layout.fillWidth: true
                        Label { text: "إجمالي العرض المتوقع"; font.pixelSize: 12; color: AppTheme.mutedText }
                        Label { objectName: "quotationTotal"; text: create.totalText; font.bold: true; font.pixelSize: 20; color: AppTheme.text }
                    }
                    Button {
                        objectName: "reviewQuotation"
                        text: create.reviewText
                        highlighted: true
                        font.bold: true
                        onClicked: create.openReview()
                    }
                }
            }
        }
    }
}
