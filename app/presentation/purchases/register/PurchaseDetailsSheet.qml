import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One purchase of the register: its header, date and payment, supplier and writer, its lines with what was returned
// of them, the totals, and the actions its state allows (PurchaseDetailsState).
BottomSheet {
    id: root

    property PurchaseDetailsState details
    readonly property color accent: details && details.returned ? AppTheme.error : AppTheme.teal

    maxHeightRatio: 0.88

    Connections {
        target: root.details
        function onCloseRequested() { root.close(undefined) }
    }

    component DetailCard: Rectangle {
        id: detail
        property string label
        property string value
        property string icon
        property color tone: AppTheme.teal
        Layout.fillWidth: true
        Layout.preferredHeight: 64
        radius: AppTheme.controlRadius
        color: AppTheme.background
        border.color: AppTheme.border
        RowLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            MaterialIcon { icon: detail.icon; size: 20; color: detail.tone }
            Column {
                Layout.fillWidth: true
                Label { text: detail.label; font.pixelSize: 11; color: AppTheme.mutedText }
                Label {
                    objectName: "value"
                    width: parent.width
                    text: detail.value
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    color: detail.tone
                }
            }
        }
    }
    component TotalRow: RowLayout {
        property string label
        property string figure
        property color tone: AppTheme.text
        property int size: 15
        x: 20
        width: parent ? parent.width - 40 : 0
        Label { text: parent.label; color: AppTheme.text; Layout.fillWidth: true }
        Label { objectName: "figure"; text: parent.figure; color: parent.tone; font.bold: true; font.pixelSize: parent.size }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 22
            color: Qt.alpha(root.accent, 0.15)
            MaterialIcon { anchors.centerIn: parent; icon: root.details && root.details.returned ? "\ue166" : "\ue8b0"; color: root.accent }
        }
        Column {
            Layout.fillWidth: true
            Label { objectName: "detailsTitle"; text: root.details ? root.details.title : ""; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
            Label { objectName: "detailsNumber"; text: root.details ? root.details.number : ""; color: AppTheme.mutedText }
        }
        ToolButton {
            objectName: "closeDetails"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.close(undefined)
        }
    }
    Item { width: 1; height: 10 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 10
        DetailCard { Layout.preferredWidth: 3; label: "التاريخ والوقت"; icon: "\ue8b5"; value: root.details ? root.details.dateText : "" }
        DetailCard {
            objectName: "paymentCard"
            Layout.preferredWidth: 2
            label: "الدفع"
            icon: "\ue227"
            value: root.details ? root.details.paymentText : ""
            tone: root.details && root.details.paidInCash ? AppTheme.success : AppTheme.orange
        }
    }
    Item { width: 1; height: 10 }
    RowLayout {
        visible: root.details !== null && (root.details.supplier.length > 0 || root.details.createdBy.length > 0)
        x: 20
        width: parent.width - 40
        spacing: 10
        DetailCard { visible: root.details !== null && root.details.supplier.length > 0; label: "المورد"; icon: "\ue8d1"; value: root.details ? root.details.supplier : "" }
        DetailCard { visible: root.details !== null && root.details.createdBy.length > 0; label: "بواسطة"; icon: "\ue7fd"; value: root.details ? root.details.createdBy : "" }
    }
    Item { width: 1; height: 12 }
    RowLayout {
        x: 20
        width: parent.width - 40
        Label { text: "المنتجات"; font.bold: true; color: AppTheme.text; Layout.fillWidth: true }
        Rectangle {
            width: countLabel.implicitWidth + 16; height: 24; radius: AppTheme.controlRadius
            color: Qt.alpha(AppTheme.teal, 0.15)
            Label { id: countLabel; anchors.centerIn: parent; text: root.details ? root.details.itemsText : ""; font.pixelSize: 12; color: AppTheme.teal }
        }
    }
    Item { width: 1; height: 6 }
    ListShimmer {
        x: 20
        width: parent.width - 40
        height: 150
        visible: root.details !== null && root.details.loading
    }
    Label {
        objectName: "noLines"
        visible: root.details !== null && !root.details.loading && root.details.lines.count === 0
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "لا توجد منتجات."
        color: AppTheme.mutedText
        topPadding: 16
        bottomPadding: 16
    }
    ListView {
        id: lines
        objectName: "detailLines"
        visible: root.details !== null && !root.details.loading && root.details.lines.count > 0
        x: 20
        width: parent.width - 40
        height: Math.min(contentHeight, root.height * 0.3)
        clip: true
        model: root.details ? root.details.lines : null
        delegate: Column {
            id: line
            required property string name
            required property string quantity
            required property string amount
            required property string returned
            required property bool returnable
            required property int index
            objectName: "detailLine"
            width: lines.width
            RowLayout {
                width: parent.width
                spacing: 8
                Column {
                    Layout.fillWidth: true
                    topPadding: 8
                    bottomPadding: 8
                    Label {
                        text: line.name
                        font.bold: true
                        font.strikeout: root.details.cancelled
                        color: root.details.cancelled ? AppTheme.mutedText : AppTheme.text
                    }
                    Label {
                        text: line.quantity
                        font.pixelSize: 12
                        font.strikeout: root.details.cancelled
                        color: AppTheme.mutedText
                    }
                }
                Column {
                    Label {
                        anchors.right: parent.right
                        text: line.amount
                        font.bold: true
                        font.strikeout: root.details.cancelled
                        color: root.details.cancelled ? AppTheme.mutedText : root.details.returned ? AppTheme.error : AppTheme.teal
                    }
                    Rectangle {
                        objectName: "returnedBadge"
                        anchors.right: parent.right
                        visible: line.returned.length > 0
                        width: returnedLabel.implicitWidth + 12
                        height: 20
                        radius: AppTheme.badgeRadius
                        color: Qt.alpha(AppTheme.error, 0.12)
                        Label { id: returnedLabel; anchors.centerIn: parent; text: line.returned; font.pixelSize: 11; color: AppTheme.error }
                    }
                }
                ToolButton {
                    objectName: "partialReturn"
                    visible: line.returnable
                    text: "\ue15a"
                    font.family: AppTheme.iconFont
                    Material.foreground: AppTheme.orange
                    ToolTip.visible: hovered
                    ToolTip.text: "مرتجع جزئي"
                    onClicked: root.details.returnPart(line.index)
                }
            }
            Rectangle { width: parent.width; height: 1; color: AppTheme.border }
        }
    }
    Item { width: 1; height: 8 }
    TotalRow { visible: root.details !== null && root.details.beforeDiscount.length > 0; label: "إجمالي قبل الخصم"; figure: root.details ? root.details.beforeDiscount : "" }
    TotalRow { visible: root.details !== null && root.details.discount.length > 0; label: "الخصم"; figure: root.details ? root.details.discount : ""; tone: AppTheme.orange }
    TotalRow { objectName: "detailsTotal"; label: "إجمالي الفاتورة"; figure: root.details ? root.details.total : ""; tone: root.accent; size: 20 }
    TotalRow { visible: root.details !== null && root.details.paid.length > 0; label: "المدفوع"; figure: root.details ? root.details.paid : ""; tone: AppTheme.success }
    TotalRow { visible: root.details !== null && root.details.remaining.length > 0; label: "المتبقي الآجل"; figure: root.details ? root.details.remaining : ""; tone: AppTheme.orange }
    Item { width: 1; height: 12 }
    RowLayout {
        visible: root.details !== null && root.details.canPrint
        x: 20
        width: parent.width - 40
        spacing: 10
        Button { objectName: "thermalPrint"; Layout.fillWidth: true; text: "حرارية"; onClicked: root.details.printThermal() }
        Button { objectName: "a4Print"; Layout.fillWidth: true; text: "طباعة A4"; onClicked: root.details.printA4() }
    }
    RowLayout {
        visible: root.details !== null && (root.details.canEdit || root.details.canReturn)
        x: 20
        width: parent.width - 40
        spacing: 10
        Button { objectName: "editPurchase"; visible: root.details !== null && root.details.canEdit; Layout.fillWidth: true; text: "تعديل"; Material.foreground: AppTheme.orange; onClicked: root.details.edit() }
        Button { objectName: "returnPurchase"; visible: root.details !== null && root.details.canReturn; Layout.fillWidth: true; text: "إرجاع"; Material.foreground: AppTheme.error; onClicked: root.details.askReturn() }
    }
    Item { width: 1; height: 20 }
}
