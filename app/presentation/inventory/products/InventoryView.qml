import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The product catalogue: a pinned search row, the three stock-value figures, the category chips and one card per
// product (only the visible cards are made). Every rule is in InventoryViewState and the inventory controller.
Page {
    id: root

    signal closeRequested()

    InventoryViewState { id: viewState }
    readonly property var inventory: viewState.inventory

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "المخزون"
        onBack: root.closeRequested()
        ToolButton {
            objectName: "openWarehouses"
            text: "\ue0af"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.primary
            ToolTip.visible: hovered
            ToolTip.text: "إدارة المخازن"
            onClicked: viewState.openWarehouses()
        }
    }

    readonly property var statusColours: ({ out: AppTheme.error, low: AppTheme.warning, normal: AppTheme.success })
    readonly property var expiryColours: ({ expired: AppTheme.error, near: AppTheme.warning, later: AppTheme.mutedText })

    component Badge: Rectangle {
        property alias text: badgeLabel.text
        property alias glyph: badgeIcon.icon
        property color tone: AppTheme.mutedText
        property bool strong: false
        height: 24
        width: badgeRow.implicitWidth + 14
        radius: AppTheme.smallRadius
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            MaterialIcon { id: badgeIcon; size: 14; color: tone; visible: icon.length > 0; anchors.verticalCenter: parent.verticalCenter }
            Label { id: badgeLabel; font.pixelSize: 12; font.bold: strong; color: tone; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    component SquareButton: AbstractButton {
        id: square
        property string glyph
        property color tone
        Layout.preferredWidth: 54
        Layout.preferredHeight: 54
        background: Rectangle {
            radius: AppTheme.rowRadius
            color: Qt.rgba(square.tone.r, square.tone.g, square.tone.b, square.down ? 0.25 : 0.14)
        }
        contentItem: MaterialIcon { icon: square.glyph; size: 26; color: square.tone }
    }

    component Figure: Rectangle {
        property string title
        property string value
        property string glyph
        property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        height: 76
        radius: AppTheme.rowRadius
        color: AppTheme.card
        border.color: AppTheme.border
        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 6
            Row {
                width: parent.width
                spacing: 6
                MaterialIcon { icon: glyph; size: 18; color: tone }
                Label { width: parent.width - 24; text: title; elide: Text.ElideRight; font.pixelSize: 12; color: AppTheme.mutedText }
            }
            Label {
                width: parent.width
                text: value
                font.bold: true
                font.pixelSize: 17
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                // From the reading side (mirrored), also for a bare count, which has no direction of its own.
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.text
            }
        }
    }

    // The figures and the chips above the first card (or above the empty notice).
    component TopBlock: Column {
        width: parent ? parent.width : 0
        spacing: 10
        RowLayout {
            objectName: "figures"
            width: parent.width
            spacing: 8
            Figure { title: "عدد المنتجات"; value: viewState.countText; glyph: "\ue8ef"; tone: AppTheme.brand }
            Figure { title: "قيمة البيع"; value: viewState.saleValueText; glyph: "\ue227"; tone: AppTheme.success }
            Figure { title: "قيمة الشراء"; value: viewState.costValueText; glyph: "\ue8cc"; tone: AppTheme.warning }
        }
        ListView {
            objectName: "categoryChips"
            width: parent.width
            height: 50
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: root.inventory ? root.inventory.categories : []
            delegate: Button {
                required property string modelData
                readonly property bool chosen: root.inventory.selectedCategory === modelData
                objectName: "chip_" + modelData
                text: modelData
                font.bold: chosen
                highlighted: chosen
                Material.background: chosen ? AppTheme.brand : AppTheme.primaryTint
                Material.foreground: chosen ? AppTheme.onAccent : AppTheme.text
                Material.elevation: chosen ? 2 : 0
                onClicked: if (!chosen) root.inventory.selectedCategory = modelData
            }
        }
    }

    ListShimmer {
        anchors.fill: parent
        visible: root.inventory !== null && root.inventory.isLoading
    }

    Rectangle {
        objectName: "importProgress"
        anchors.centerIn: parent
        visible: root.inventory !== null && root.inventory.isImporting
        width: progress.implicitWidth + 48
        height: progress.implicitHeight + 40
        radius: AppTheme.cardRadius
        color: AppTheme.surface
        border.color: AppTheme.border
        Column {
            id: progress
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.parent.visible }
            Label { text: "جارٍ استيراد المنتجات..."; font.bold: true; font.pixelSize: 16 }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100
        visible: root.inventory !== null && !root.inventory.isLoading

        ListView {
            id: list
            objectName: "productList"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            clip: true
            spacing: 10
            model: viewState.products
            // No current card: a list that takes its first rows would hand the keyboard to the first one, away
            // from the search being typed into.
            currentIndex: -1
            headerPositioning: ListView.OverlayHeader
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}

            header: StickyHeader {
                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.background
                    RowLayout {
                        anchors.fill: parent
                        anchors.topMargin: 8
                        anchors.bottomMargin: 8
                        spacing: 8
                        FormField {
                            id: search
                            objectName: "inventorySearch"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            placeholder: "ابحث عن منتج أو تصنيف..."
                            icon: "\ue8b6"
                            text: root.inventory ? root.inventory.searchQuery : ""
                            onEdited: root.inventory.searchQuery = text
                            // A USB scanner types the code and Enter: the code is looked up at once, and a code
                            // shown stays selected, so that the next scan replaces it rather than adding to it.
                            onAccepted: root.inventory.submitCode(text)
                            Connections {
                                target: root.inventory
                                function onCodeShown() { search.input.selectAll() }
                            }
                            ToolButton {
                                objectName: "clearSearch"
                                visible: root.inventory !== null && root.inventory.searchQuery.length > 0
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\ue5cd"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.mutedText
                                onClicked: root.inventory.searchQuery = ""
                            }
                            ToolButton {
                                objectName: "scanSearch"
                                visible: root.inventory !== null && root.inventory.searchQuery.length === 0
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\uf206"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.primary
                                ToolTip.visible: hovered
                                ToolTip.text: "مسح باركود"
                                onClicked: viewState.openScanner()
                            }
                        }
                        SquareButton {
                            objectName: "addProduct"
                            visible: viewState.canWrite
                            glyph: "\ue145"
                            tone: AppTheme.success
                            ToolTip.visible: hovered
                            ToolTip.text: "منتج جديد"
                            onClicked: viewState.openAdd()
                        }
                        SquareButton {
                            objectName: "moreActions"
                            glyph: "\ue5d4"
                            tone: AppTheme.brand
                            onClicked: actions.open()
                            Menu {
                                id: actions
                                y: 50
                                MenuItem { objectName: "menuSort"; text: "خيارات الفرز"; font.bold: true; onTriggered: viewState.openSort() }
                                MenuItem { objectName: "menuPrint"; text: "طباعة تقرير"; font.bold: true; onTriggered: viewState.printReport() }
                                MenuItem { objectName: "menuImport"; text: "استيراد إكسيل"; font.bold: true; visible: viewState.canWrite; height: visible ? implicitHeight : 0; onTriggered: viewState.openImport() }
                                MenuItem { objectName: "menuExport"; text: "تصدير إكسيل"; font.bold: true; onTriggered: viewState.exportToExcel() }
                            }
                        }
                    }
                }
            }

            footer: Column {
                width: list.width
                visible: list.count === 0
                height: visible ? implicitHeight : 0
                TopBlock {}
                Item { width: 1; height: 60 }
                MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue1a1"; size: 80; color: AppTheme.border }
                Label {
                    objectName: "emptyNotice"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "لا توجد منتجات مطابقة للبحث"
                    color: AppTheme.mutedText
                    font.pixelSize: 16
                }
            }

            delegate: Column {
                id: row
                required property int index
                required property string name
                required property string unit
                required property string category
                required property string stockStatus
                required property string stockText
                required property string expiryStatus
                required property string expiryText
                required property string priceText
                required property string costText
                required property string warehouses
                readonly property color tone: root.statusColours[stockStatus]
                width: list.width
                spacing: 10

                Loader {
                    width: parent.width
                    active: row.index === 0
                    visible: active
                    sourceComponent: TopBlock {}
                }
                Rectangle {
                    objectName: "productCard"
                    width: parent.width
                    height: cardColumn.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppTheme.card
                    border.width: 1
                    border.color: row.stockStatus === "out" ? Qt.alpha(AppTheme.error, 0.25) : AppTheme.border
                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                width: 46
                                height: 46
                                radius: AppTheme.controlRadius
                                readonly property color iconTone: row.stockStatus === "normal" ? AppTheme.sky : row.tone
                                color: Qt.rgba(iconTone.r, iconTone.g, iconTone.b, 0.12)
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    icon: row.stockStatus === "out" ? "\ue888" : row.stockStatus === "low" ? "\ue000" : "\ue1a1"
                                    size: 24
                                    color: parent.iconTone
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.maximumWidth: implicitWidth
                                        text: row.name
                                        elide: Text.ElideRight
                                        font.bold: true
                                        font.pixelSize: 15
                                        color: AppTheme.text
                                    }
                                    Badge { visible: row.unit.length > 0; text: row.unit; tone: AppTheme.brand }
                                    Item { Layout.fillWidth: true }
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Badge { text: row.category; glyph: "\ue892" }
                                    Badge {
                                        objectName: "stockBadge"
                                        text: row.stockText
                                        glyph: row.stockStatus === "out" ? "\ue000" : "\ue1a1"
                                        tone: row.tone
                                    }
                                    Badge {
                                        objectName: "expiryBadge"
                                        visible: row.expiryText.length > 0
                                        text: row.expiryText
                                        glyph: "\ue916"
                                        tone: row.expiryStatus.length > 0 ? root.expiryColours[row.expiryStatus] : AppTheme.mutedText
                                        strong: row.expiryStatus === "expired" || row.expiryStatus === "near"
                                    }
                                }
                            }
                            Column {
                                Layout.alignment: Qt.AlignTop
                                spacing: 4
                                Label { anchors.right: parent.right; text: row.priceText; font.weight: Font.Black; font.pixelSize: 16; color: AppTheme.brand }
                                Label { anchors.right: parent.right; visible: row.costText.length > 0; text: row.costText; font.pixelSize: 12; color: AppTheme.mutedText }
                            }
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            MaterialIcon { icon: "\ue0af"; size: 16; color: AppTheme.mutedText }
                            Label {
                                Layout.fillWidth: true
                                text: row.warehouses
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: AppTheme.mutedText
                            }
                            ToolButton {
                                objectName: "productMovements"
                                implicitHeight: 36
                                text: "\ue889"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.brand
                                ToolTip.visible: hovered
                                ToolTip.text: "حركة الصنف"
                                onClicked: viewState.openMovements(row.index)
                            }
                            ToolButton {
                                objectName: "editProduct"
                                visible: viewState.canWrite
                                implicitHeight: 36
                                text: "\ue3c9"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.sky
                                ToolTip.visible: hovered
                                ToolTip.text: "تعديل الصنف"
                                onClicked: viewState.openEdit(row.index)
                            }
                            ToolButton {
                                objectName: "deleteProduct"
                                visible: viewState.canWrite
                                implicitHeight: 36
                                text: "\ue872"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.error
                                ToolTip.visible: hovered
                                ToolTip.text: "حذف الصنف"
                                onClicked: viewState.confirmDelete(row.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
