import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One past sale over its SaleDetailsState: number, date, payment, customer and creator, the lines with what came
// back of each, the total, and the actions the sale's state allows (printing, edit, full return, the partial return
// of a line, the profit analysis). A cancelled sale shows its lines struck through and no action.
BottomSheet {
    id: root

    required property SaleDetailsState details
    maxHeightRatio: 0.85

    component DetailCard: Rectangle {
        id: detailCard
        property string icon
        property string label
        property string value
        property color iconColour: AppTheme.info
        implicitHeight: 68
        radius: AppTheme.controlRadius
        color: root.look.background
        border.color: AppTheme.border
        Column {
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 4
            Row {
                spacing: 6
                MaterialIcon { icon: detailCard.icon; size: 16; color: detailCard.iconColour }
                Label { text: detailCard.label; font.pixelSize: 12; font.bold: true; color: AppTheme.mutedText }
            }
            Label {
                objectName: "detailValue"
                width: parent.width
                text: detailCard.value
                font.bold: true
                font.pixelSize: 15
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.text
            }
        }
    }

    component ActionButton: Button {
        id: action
        property color tint: AppTheme.primary
        property string glyph
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 48
        flat: true
        font.bold: true
        Material.foreground: tint
        background: Rectangle {
            radius: AppTheme.controlRadius
            color: action.hovered ? Qt.alpha(action.tint, 0.08) : "transparent"
            border.color: Qt.alpha(action.tint, 0.6)
        }
        contentItem: Item {
            implicitWidth: actionRow.implicitWidth
            implicitHeight: actionRow.implicitHeight
            Row {
                id: actionRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: action.glyph; size: 18; color: action.tint }
                Label { anchors.verticalCenter: parent.verticalCenter; text: action.text; font: action.font; color: action.tint }
            }
        }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 22
            color: Qt.alpha(AppTheme.info, 0.15)
            MaterialIcon { anchors.centerIn: parent; icon: "\ue873"; size: 24; color: AppTheme.info }
        }
        Column {
            Layout.fillWidth: true
            Label { text: "تفاصيل الفاتورة"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
            Label { objectName: "detailsNumber"; text: "رقم: " + root.details.number; font.pixelSize: 13; color: AppTheme.mutedText }
        }
        ToolButton {
            objectName: "closeDetails"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.close(undefined)
        }
    }
    Item { width: 1; height: 8 }
    Rectangle { width: parent.width; height: 1; color: AppTheme.border }

    Flickable {
        id: scroller
        width: parent.width
        height: Math.min(content.implicitHeight + 24, root.height * root.maxHeightRatio - 100)
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            y: 14
            width: scroller.width - 40
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                DetailCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    icon: "\ue916"
                    label: "التاريخ والوقت"
                    value: root.details.dateText
                }
                DetailCard {
                    objectName: "paymentCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    icon: "\ue8a1"
                    iconColour: root.details.paidInCash ? AppTheme.success : AppTheme.warning
                    label: "الدفع"
                    value: root.details.paymentText
                }
            }

            RowLayout {
                visible: root.details.customerName !== "" || root.details.createdBy !== ""
                Layout.fillWidth: true
                spacing: 10
                DetailCard {
                    objectName: "customerCard"
                    visible: root.details.customerName !== ""
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    icon: "\ue7fd"
                    label: "العميل"
                    value: root.details.customerName
                }
                DetailCard {
                    visible: root.details.createdBy !== ""
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "\ue7ff"
                    label: "بواسطة"
                    value: root.details.createdBy
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Label { text: "المنتجات"; font.bold: true; font.pixelSize: 16; color: AppTheme.text; Layout.fillWidth: true }
                Rectangle {
                    width: itemsLabel.implicitWidth + 16
                    height: 24
                    radius: AppTheme.controlRadius
                    color: Qt.alpha(AppTheme.info, 0.15)
                    Label { id: itemsLabel; anchors.centerIn: parent; text: root.details.itemsText; font.pixelSize: 12; font.bold: true; color: AppTheme.info }
                }
            }

            ListShimmer {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                visible: root.details.loading
                itemCount: 3
                itemHeight: 56
            }
            Label {
                objectName: "noLines"
                Layout.fillWidth: true
                visible: !root.details.loading && root.details.lines.count === 0
                horizontalAlignment: Text.AlignHCenter
                text: "لا توجد منتجات."
                color: AppTheme.mutedText
            }
            Column {
                Layout.fillWidth: true
                visible: !root.details.loading
                Repeater {
                    model: root.details.lines
                    delegate: Column {
                        id: line
                        required property string name
                        required property string badge
                        required property bool carton
                        required property string subtitle
                        required property string amount
                        required property string returnedTag
                        required property bool returnable
                        required property int index
                        objectName: "saleLine"
                        width: parent.width
                        Rectangle { visible: line.index > 0; width: parent.width; height: 1; color: AppTheme.border }
                        RowLayout {
                            width: parent.width
                            height: Math.max(60, lineText.implicitHeight + 16)
                            spacing: 10
                            Column {
                                id: lineText
                                Layout.fillWidth: true
                                spacing: 3
                                Row {
                                    spacing: 8
                                    Label {
                                        objectName: "lineName"
                                        text: line.name
                                        font.bold: true
                                        font.strikeout: root.details.cancelled
                                        color: root.details.cancelled ? AppTheme.mutedText : AppTheme.text
                                    }
                                    Rectangle {
                                        objectName: "unitBadge"
                                        property string text: line.badge
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: badge.implicitWidth + 12
                                        height: 20
                                        radius: AppTheme.badgeRadius
                                        color: Qt.alpha(line.carton ? AppTheme.warning : AppTheme.sky, 0.15)
                                        Label { id: badge; anchors.centerIn: parent; text: line.badge; font.pixelSize: 11; font.bold: true; color: line.carton ? AppTheme.warning : AppTheme.sky }
                                    }
                                }
                                Label {
                                    objectName: "lineSubtitle"
                                    text: line.subtitle
                                    font.pixelSize: 12
                                    font.strikeout: root.details.cancelled
                                    color: AppTheme.mutedText
                                }
                            }
                            Column {
                                spacing: 3
                                Label {
                                    objectName: "lineAmount"
                                    anchors.right: parent.right
                                    text: line.amount
                                    font.bold: true
                                    font.strikeout: root.details.cancelled
                                    color: root.details.cancelled ? AppTheme.mutedText : AppTheme.success
                                }
                                Rectangle {
                                    objectName: "returnedTag"
                                    visible: line.returnedTag !== ""
                                    anchors.right: parent.right
                                    width: tag.implicitWidth + 12
                                    height: 20
                                    radius: AppTheme.badgeRadius
                                    color: Qt.alpha(AppTheme.error, 0.12)
                                    Label { id: tag; anchors.centerIn: parent; text: line.returnedTag; font.pixelSize: 11; color: AppTheme.error }
                                }
                            }
                            ToolButton {
                                objectName: "returnPart"
                                visible: line.returnable
                                text: "\ue166"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.orange
                                ToolTip.visible: hovered
                                ToolTip.text: "مرتجع جزئي"
                                onClicked: root.details.returnPart(line.index)
                            }
                        }
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "إجمالي الفاتورة"; font.bold: true; font.pixelSize: 16; color: AppTheme.text; Layout.fillWidth: true }
                Label { objectName: "detailsTotal"; text: root.details.totalText; font.bold: true; font.pixelSize: 22; color: AppTheme.success }
            }

            RowLayout {
                visible: root.details.canPrint
                Layout.fillWidth: true
                spacing: 10
                ActionButton { objectName: "printThermal"; text: "طباعة حرارية"; glyph: "\ue8b0"; tint: AppTheme.info; onClicked: root.details.printThermal() }
                ActionButton { objectName: "printA4"; text: "طباعة A4"; glyph: "\ue415"; tint: AppTheme.text; onClicked: root.details.printA4() }
            }
            RowLayout {
                visible: root.details.canEdit || root.details.canReturn
                Layout.fillWidth: true
                spacing: 10
                ActionButton { objectName: "editSale"; visible: root.details.canEdit; text: "تعديل"; glyph: "\ue3c9"; tint: AppTheme.warning; onClicked: root.details.edit() }
                ActionButton { objectName: "returnSale"; visible: root.details.canReturn; text: "إرجاع"; glyph: "\ue166"; tint: AppTheme.error; onClicked: root.details.returnAll() }
            }
            Button {
                objectName: "analyseProfit"
                visible: root.details.canAnalyseProfit
                Layout.fillWidth: true
                implicitHeight: 50
                font.bold: true
                background: Rectangle { radius: AppTheme.controlRadius; color: root.details.returned ? AppTheme.neutralDeep : AppTheme.success }
                contentItem: Item {
                    implicitHeight: profitRow.implicitHeight
                    Row {
                        id: profitRow
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: "\ue6e1"; size: 20; color: AppTheme.onAccent }
                        Label { objectName: "profitLabel"; anchors.verticalCenter: parent.verticalCenter; text: root.details.profitText; font.bold: true; color: AppTheme.onAccent }
                    }
                }
                onClicked: root.details.analyseProfit()
            }
        }
    }
}
