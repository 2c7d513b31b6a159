import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One saved quotation: its customer, validity, lines and total, with printing, turning it into a sale and deleting.
BottomSheet {
    id: root

    required property QuotationDetailsState details
    required property QuotationsViewState quotations
    maxHeightRatio: 0.85

    RowLayout {
        x: 20
        width: parent.width - 40
        Column {
            Layout.fillWidth: true
            Label { objectName: "quotationHeading"; text: root.details.heading; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
            Label { text: root.details.dateText; font.pixelSize: 13; color: AppTheme.mutedText }
        }
        ToolButton { objectName: "closeQuotation"; text: "\ue5cd"; font.family: AppTheme.iconFont; font.pixelSize: 22; onClicked: root.close(undefined) }
    }

    Flickable {
        id: scroller
        width: parent.width
        height: Math.min(content.implicitHeight + 16, root.height * root.maxHeightRatio - 90)
        contentHeight: content.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: 20
            y: 8
            width: scroller.width - 40
            spacing: 10

            Rectangle {
                objectName: "quotationCustomerBox"
                visible: root.details.customerName !== ""
                Layout.fillWidth: true
                implicitHeight: 56
                radius: AppTheme.controlRadius
                color: Qt.alpha(AppTheme.info, 0.1)
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    MaterialIcon { anchors.verticalCenter: parent.verticalCenter; icon: "\ue7fd"; size: 22; color: AppTheme.info }
                    Column {
                        Label { text: root.details.customerName; font.bold: true; color: AppTheme.text }
                        Label { text: root.details.customerPhone; font.pixelSize: 12; color: AppTheme.mutedText }
                    }
                }
            }
            Label { visible: text !== ""; text: root.details.validityText; color: AppTheme.text }
            Label { text: "الأصناف المرفقة:"; font.bold: true; color: AppTheme.text }
            BusyIndicator { visible: root.details.loading; Layout.alignment: Qt.AlignHCenter }
            Repeater {
                model: root.details.lines
                delegate: RowLayout {
                    id: line
                    required property string name
                    required property string detail
                    required property string amount
                    objectName: "quotationDetailLine"
                    Layout.fillWidth: true
                    Column {
                        Layout.fillWidth: true
                        Label { text: line.name; font.bold: true; color: AppTheme.text }
                        Label { text: line.detail; font.pixelSize: 12; color: AppTheme.mutedText }
                    }
                    Label { text: line.amount; font.bold: true; color: AppTheme.text }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.border }
            RowLayout {
                Layout.fillWidth: true
                Label { text: "إجمالي العرض النهائي"; font.bold: true; color: AppTheme.text; Layout.fillWidth: true }
                Label { text: root.details.totalText; font.bold: true; font.pixelSize: 20; color: AppTheme.success }
            }
            Button { objectName: "detailsA4"; Layout.fillWidth: true; text: "طباعة عرض A4"; highlighted: true; onClicked: root.quotations.printA4(root.details.id) }
            Button { objectName: "detailsThermal"; Layout.fillWidth: true; text: "طباعة حراري"; onClicked: root.quotations.printThermal(root.details.id) }
            Button {
                objectName: "detailsConvert"
                Layout.fillWidth: true
                text: "تحويل لبيع"
                highlighted: true
                Material.accent: AppTheme.success
                onClicked: { const id = root.details.id; root.close(undefined); root.quotations.convert(id) }
            }
            Button {
                objectName: "detailsDelete"
                Layout.fillWidth: true
                text: "حذف هذا العرض"
                flat: true
                Material.foreground: AppTheme.error
                onClicked: { const id = root.details.id; root.close(undefined); root.quotations.askDelete(id) }
            }
        }
    }
}
