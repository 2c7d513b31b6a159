import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The checkout's customer choice: the list filtered on every keystroke, the cart's customer marked, a tap that
// selects and closes, and "عميل جديد" for the quick customer sheet. Only the visible rows are made.
BottomSheet {
    id: root

    property CustomerPicker picker

    maxHeightRatio: 0.75

    RowLayout {
        x: 20
        width: parent.width - 40
        Label { Layout.fillWidth: true; text: "اختيار العميل"; font.pixelSize: 19; font.bold: true; color: AppTheme.text }
        Button {
            objectName: "newCustomer"
            flat: true
            contentItem: IconText { icon: "\ue145"; text: "عميل جديد"; tone: AppTheme.primary }
            onClicked: {
                const picker = root.picker
                root.close(undefined)
                picker.newCustomer()
            }
        }
    }
    Item { width: parent.width; height: 8 }
    FormField {
        id: search
        objectName: "customerSearch"
        x: 20
        width: parent.width - 40
        placeholder: "ابحث عن عميل (الاسم أو الهاتف)..."
        icon: "\ue8b6"
        text: root.picker ? root.picker.search : ""
        onEdited: root.picker.search = text
        Component.onCompleted: search.input.forceActiveFocus()
        ToolButton {
            visible: search.text.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c9"
            font.family: AppTheme.iconFont
            Material.foreground: AppTheme.mutedText
            onClicked: root.picker.search = ""
        }
    }
    Item { width: parent.width; height: 8 }
    Item {
        width: parent.width
        height: Math.max(160, root.height * root.maxHeightRatio - 170)

        Column {
            objectName: "noCustomers"
            visible: customers.count === 0
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue7ef"; size: 56; color: AppTheme.border }
            Label { text: "لا يوجد عملاء بهذا الاسم"; color: AppTheme.mutedText }
        }
        ListView {
            id: customers
            objectName: "customerList"
            anchors.fill: parent
            clip: true
            // One stop of Tab: the arrows move among the customers, Space or Enter takes the one marked.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            Keys.onPressed: event => {
                const take = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
                const row = take ? itemAtIndex(Math.max(currentIndex, 0)) : null
                if (row) {
                    row.clicked()
                    event.accepted = true
                }
            }
            model: root.picker ? root.picker.rows : null
            delegate: ItemDelegate {
                id: customerRow
                required property string customerId
                required property string name
                required property string phone
                required property string initial
                required property string balanceText
                required property bool owes
                required property bool selected
                objectName: "customer_" + customerId
                width: customers.width
                height: 68
                background: Rectangle {
                    color: customerRow.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.08) : "transparent"
                    border.color: AppTheme.primary
                    border.width: customers.activeFocus && customerRow.ListView.isCurrentItem ? 2 : 0
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.border }
                }
                onClicked: {
                    // The choice rebuilds the rows, this one included: everything is taken before it.
                    const picker = root.picker
                    const id = customerId
                    root.close(undefined)
                    picker.choose(id)
                }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: AppTheme.panelRadius
                        color: AppTheme.primaryTint
                        Label {
                            visible: customerRow.initial.length > 0
                            anchors.centerIn: parent
                            text: customerRow.initial
                            font.bold: true
                            color: AppTheme.primary
                        }
                        // A nameless customer has no first letter to show.
                        MaterialIcon {
                            visible: customerRow.initial.length === 0
                            anchors.centerIn: parent
                            icon: "\ue7fd"
                            size: 22
                            color: AppTheme.primary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: customerRow.name
                            font.bold: customerRow.selected
                            elide: Text.ElideRight
                            // From the reading side (mirrored), also for a name in Latin letters.
                            horizontalAlignment: Text.AlignLeft
                            color: AppTheme.text
                        }
                        Label {
                            text: customerRow.phone
                            font.pixelSize: 12
                            color: AppTheme.mutedText
                            LayoutMirroring.enabled: false
                        }
                    }
                    ColumnLayout {
                        spacing: 2
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: customerRow.balanceText
                            font.bold: true
                            color: customerRow.owes ? AppTheme.error : AppTheme.success
                        }
                        MaterialIcon {
                            visible: customerRow.selected
                            Layout.alignment: Qt.AlignHCenter
                            icon: "\ue86c"
                            size: 18
                            color: AppTheme.primary
                        }
                        Label {
                            visible: !customerRow.selected
                            Layout.alignment: Qt.AlignHCenter
                            text: "رصيد"
                            font.pixelSize: 11
                            color: AppTheme.mutedText
                        }
                    }
                }
            }
        }
    }
    Item { width: parent.width; height: 12 }
}
