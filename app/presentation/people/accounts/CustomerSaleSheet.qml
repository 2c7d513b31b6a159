import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A sale of the customer account: its state, chips and lines, and what its state allows (prints while it is not
// archived; edit, full return and the partial return of a line with something left while it is neither returned
// nor archived).
BottomSheet {
    id: root

    property var account: null
    property int index: -1
    readonly property var sale: account ? account.sheet : ({})
    readonly property color tone: {
        switch (sale.tone) {
        case "red": return AppTheme.error
        case "orange": return AppTheme.orange
        case "purple": return AppTheme.violet
        case "grey": return AppTheme.neutral
        default: return AppTheme.success
        }
    }

    maxHeightRatio: 0.85
    Component.onCompleted: if (account) account.readLines(index)

    component Chip: Rectangle {
        property string label
        property string value
        property color tone
        Layout.fillWidth: true
        implicitHeight: 54
        radius: AppTheme.tileRadius
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
        Column {
            anchors.centerIn: parent
            width: parent.width - 12
            Label { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: parent.parent.label; font.pixelSize: 10; color: AppTheme.mutedText }
            Label { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: parent.parent.value; font.pixelSize: 12; font.bold: true; color: parent.parent.tone; elide: Text.ElideRight }
        }
    }

    Item { width: 1; height: 16 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        MaterialIcon { icon: "\ue8b0"; size: 28; color: root.tone }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label { objectName: "saleSheetTitle"; text: root.sale.title || ""; font.bold: true; font.pixelSize: 17; color: AppTheme.text }
            Label { objectName: "saleState"; text: root.sale.stateLabel || ""; color: root.tone }
        }
        ToolButton { text: "\ue5cd"; font.family: AppTheme.iconFont; font.pixelSize: 22; onClicked: root.close(undefined) }
    }
    // The lines scroll under the fixed header, so a long sale stays whole in a short window.
    Flickable {
        id: scroller
        objectName: "saleSheetScroller"
        width: parent.width
        height: Math.min(details.implicitHeight, root.height * root.maxHeightRatio - 120)
        contentHeight: details.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: details
            width: scroller.width
            RowLayout {
                x: 20
                width: parent.width - 40
                spacing: 8
                Chip { objectName: "saleTotal"; label: "الإجمالي"; value: root.sale.totalText || ""; tone: AppTheme.sky }
                Chip { label: "المنتجات"; value: root.sale.itemsText || ""; tone: AppTheme.violet }
                Chip { label: "التاريخ"; value: root.sale.dateText || ""; tone: AppTheme.teal }
                Chip { visible: (root.sale.createdBy || "").length > 0; label: "بواسطة"; value: root.sale.createdBy || ""; tone: AppTheme.orange }
            }
            Item { width: 1; height: 10 }
            RowLayout {
                x: 20
                width: parent.width - 40
                spacing: 8
                Button { objectName: "thermalButton"; visible: root.sale.canPrint === true; Layout.fillWidth: true; text: "حرارية"; onClicked: root.account.printSale(root.index, true) }
                Button { objectName: "a4Button"; visible: root.sale.canPrint === true; Layout.fillWidth: true; text: "A4"; onClicked: root.account.printSale(root.index, false) }
                Button {
                    objectName: "editSaleButton"
                    visible: root.sale.canEdit === true
                    Layout.fillWidth: true
                    text: "تعديل"
                    Material.foreground: AppTheme.orange
                    onClicked: root.account.editSale(root.index)
                }
                Button {
                    objectName: "returnSaleButton"
                    visible: root.sale.canEdit === true
                    Layout.fillWidth: true
                    text: "إرجاع"
                    Material.foreground: AppTheme.error
                    onClicked: root.account.confirmReturn(root.index)
                }
            }
            Label { width: parent.width; leftPadding: 20; rightPadding: 20; topPadding: 12; bottomPadding: 6; text: "المنتجات"; font.bold: true; color: AppTheme.text }
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: root.account && root.account.linesLoading; visible: running }
            Label {
                objectName: "noLines"
                x: 20
                visible: root.account && !root.account.linesLoading && root.account.saleLines.count === 0
                text: "لا تتوفر تفاصيل لهذه الفاتورة"
                color: AppTheme.mutedText
            }
            Repeater {
                model: root.account ? root.account.saleLines : null
                delegate: RowLayout {
                    id: saleLine
                    required property int index
                    required property bool returnable
                    required property string name
                    required property string detail
                    required property string returnedText
                    required property string amountText
                    objectName: "saleLine"
                    x: 20
                    width: scroller.width - 40
                    height: 56
                    spacing: 10
                    MaterialIcon { Layout.preferredWidth: 40; icon: "\ue1a1"; size: 20; color: AppTheme.mutedText }
                    // The texts fill the row, so the amounts and the return buttons line up at its end.
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { Layout.fillWidth: true; text: saleLine.name; elide: Text.ElideRight; color: AppTheme.text }
                        Label { Layout.fillWidth: true; text: saleLine.detail; elide: Text.ElideRight; font.pixelSize: 11; color: AppTheme.mutedText }
                    }
                    Label { visible: saleLine.returnedText.length > 0; text: saleLine.returnedText; font.pixelSize: 10; color: AppTheme.error }
                    Label { text: saleLine.amountText; font.bold: true; color: AppTheme.success }
                    // The same place on every line, empty where nothing is left to return.
                    Item {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        ToolButton {
                            objectName: "returnPart"
                            anchors.fill: parent
                            visible: saleLine.returnable
                            padding: 0
                            contentItem: MaterialIcon { icon: "\ue166"; size: 20; color: AppTheme.orange }
                            ToolTip.visible: hovered
                            ToolTip.text: "مرتجع جزئي"
                            onClicked: root.account.returnPart(saleLine.index)
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
        }
    }
}
