import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The expense register over FinanceController: the total and the count of the period, the search and the period
// chips, the expense cards with their prints and, for an account that may change expenses, edit, delete and add.
Page {
    id: root

    signal closeRequested()

    ExpensesViewState { id: expenses }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "المصروفات"
        onBack: root.closeRequested()
    }

    // A figure over the list; its own component, since a repeater would make the cards anew with every figure.
    component StatCard: Rectangle {
        id: stat
        property string title
        property string icon
        property string value
        property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        height: 92
        radius: 18
        color: AppTheme.card
        border.color: Qt.alpha(tone, 0.3)
        RowLayout {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12
            Rectangle {
                width: 44; height: 44; radius: AppTheme.rowRadius
                color: Qt.alpha(stat.tone, 0.14)
                MaterialIcon { anchors.centerIn: parent; icon: stat.icon; size: 24; color: stat.tone }
            }
            Column {
                Layout.fillWidth: true
                spacing: 4
                Label { text: stat.title; font.pixelSize: 12; color: AppTheme.mutedText }
                Label {
                    objectName: "statValue"
                    width: parent.width
                    text: stat.value
                    font.bold: true
                    font.pixelSize: 20
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    horizontalAlignment: Text.AlignLeft
                    color: stat.tone
                }
            }
        }
    }

    component CardAction: ToolButton {
        property string tip
        property color tone: AppTheme.mutedText
        font.family: AppTheme.iconFont
        font.pixelSize: 20
        Material.foreground: tone
        ToolTip.visible: hovered
        ToolTip.text: tip
    }

    MouseArea {
        anchors.fill: parent
        onClicked: forceActiveFocus()
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1000

        // The figures, the search and the period stay above the list, which scrolls alone.
        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 12
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StatCard {
                    objectName: "totalCard"
                    title: "إجمالي المصروفات"
                    icon: "\ue227"
                    tone: AppTheme.error
                    value: expenses.totalText
                }
                StatCard {
                    objectName: "countCard"
                    title: "عدد المصروفات"
                    icon: "\ue065"
                    tone: AppTheme.brand
                    value: expenses.countText
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                FormField {
                    id: search
                    objectName: "expenseSearch"
                    Layout.fillWidth: true
                    placeholder: "ابحث باسم المصروف أو السبب..."
                    icon: "\ue8b6"
                    text: expenses.search
                    onEdited: expenses.search = text
                    ToolButton {
                        objectName: "clearSearch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: expenses.search.length > 0
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        Material.foreground: AppTheme.mutedText
                        onClicked: {
                            expenses.search = ""
                            search.input.focus = false
                        }
                    }
                }
                CardAction {
                    objectName: "printReport"
                    text: "\ue415"
                    tip: "طباعة تقرير المصروفات (A4)"
                    tone: AppTheme.brand
                    font.pixelSize: 24
                    onClicked: expenses.printReport()
                }
            }

            PeriodFilterBar {
                objectName: "periodBar"
                Layout.fillWidth: true
                bar: expenses.periodBar
                accent: AppTheme.brand
                markPickers: true
            }

            RowLayout {
                objectName: "periodLine"
                Layout.fillWidth: true
                visible: expenses.periodSet
                spacing: 8
                MaterialIcon { icon: "\ue152"; size: 18; color: AppTheme.brand }
                Label {
                    objectName: "periodSentence"
                    Layout.fillWidth: true
                    text: expenses.periodSentence
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: 13
                    color: AppTheme.text
                }
                Rectangle {
                    objectName: "clearPeriod"
                    width: cancelRow.implicitWidth + 16
                    height: 28
                    radius: AppTheme.rowRadius
                    color: Qt.alpha(AppTheme.error, 0.12)
                    Row {
                        id: cancelRow
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon { icon: "\ue5cd"; size: 14; color: AppTheme.error }
                        Label { text: "إلغاء"; font.pixelSize: 12; font.bold: true; color: AppTheme.error }
                    }
                    MouseArea { anchors.fill: parent; onClicked: expenses.clearPeriod() }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: list
                    objectName: "expenseList"
                    anchors.fill: parent
                    spacing: 12
                    clip: true
                    model: expenses.loading ? null : expenses.cards

                    delegate: Rectangle {
                        id: card
                        required property string expenseId
                        required property string title
                        required property string category
                        required property string colour
                        required property string icon
                        required property string creator
                        required property string amount
                        required property string date
                        objectName: "expenseCard"
                        width: list.width
                        height: cardColumn.implicitHeight + 24
                        radius: AppTheme.cardRadius
                        color: AppTheme.card
                        border.color: AppTheme.border

                        Column {
                            id: cardColumn
                            x: 14
                            y: 12
                            width: parent.width - 28
                            spacing: 8

                            RowLayout {
                                width: parent.width
                                spacing: 12
                                Rectangle {
                                    Layout.alignment: Qt.AlignTop
                                    width: 44; height: 44; radius: AppTheme.controlRadius
                                    color: Qt.alpha(card.colour, 0.14)
                                    MaterialIcon { objectName: "categoryIcon"; anchors.centerIn: parent; icon: card.icon; size: 24; color: card.colour }
                                }
                                Column {
                                    Layout.fillWidth: true
                                    spacing: 4
                                    Label {
                                        objectName: "expenseTitle"
                                        width: parent.width
                                        text: card.title
                                        font.bold: true
                                        maximumLineCount: 2
                                        wrapMode: Text.Wrap
                                        elide: Text.ElideRight
                                        horizontalAlignment: Text.AlignLeft
                                        color: AppTheme.text
                                    }
                                    Row {
                                        spacing: 8
                                        Rectangle {
                                            visible: card.category.length > 0
                                            width: categoryLabel.implicitWidth + 14
                                            height: 22
                                            radius: AppTheme.smallRadius
                                            color: Qt.alpha(card.colour, 0.12)
                                            Label { id: categoryLabel; anchors.centerIn: parent; text: card.category; font.pixelSize: 11; color: card.colour }
                                        }
                                        Row {
                                            visible: card.creator.length > 0
                                            spacing: 3
                                            anchors.verticalCenter: parent.verticalCenter
                                            MaterialIcon { icon: "\ue7fd"; size: 14; color: AppTheme.mutedText }
                                            Label { text: card.creator; font.pixelSize: 11; color: AppTheme.mutedText }
                                        }
                                    }
                                }
                                Label {
                                    objectName: "expenseAmount"
                                    Layout.alignment: Qt.AlignTop
                                    text: card.amount
                                    font.bold: true
                                    font.pixelSize: 17
                                    color: AppTheme.error
                                    LayoutMirroring.enabled: false
                                }
                            }

                            Rectangle { width: parent.width; height: 1; color: AppTheme.border }

                            RowLayout {
                                width: parent.width
                                spacing: 4
                                MaterialIcon { icon: "\ue192"; size: 16; color: AppTheme.mutedText }
                                Label {
                                    Layout.fillWidth: true
                                    text: card.date
                                    font.pixelSize: 12
                                    horizontalAlignment: Text.AlignLeft
                                    color: AppTheme.mutedText
                                }
                                CardAction { objectName: "printThermal"; text: "\ue8b0"; tip: "طباعة حرارية"; onClicked: expenses.printThermal(card.expenseId) }
                                CardAction { objectName: "printReceipt"; text: "\ue415"; tip: "طباعة A4"; onClicked: expenses.printReceipt(card.expenseId) }
                                CardAction {
                                    objectName: "editExpense"
                                    visible: expenses.canWrite
                                    text: "\ue3c9"
                                    tip: "تعديل"
                                    tone: AppTheme.brand
                                    onClicked: expenses.openEdit(card.expenseId)
                                }
                                CardAction {
                                    objectName: "deleteExpense"
                                    visible: expenses.canWrite
                                    text: "\ue872"
                                    tip: "حذف"
                                    tone: AppTheme.error
                                    onClicked: expenses.askDelete(card.expenseId)
                                }
                            }
                        }
                    }

                    footer: Item { width: list.width; height: 100 }
                }

                ListShimmer {
                    anchors.fill: parent
                    visible: expenses.loading
                }

                Column {
                    objectName: "noExpenses"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 40
                    visible: !expenses.loading && expenses.cards.count === 0
                    spacing: 10
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue227"; size: 72; color: Qt.alpha(AppTheme.error, 0.3) }
                    Label {
                        objectName: "emptyText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: expenses.emptyMessage
                        color: AppTheme.mutedText
                        font.pixelSize: 15
                    }
                }
            }
        }
    }

    Button {
        objectName: "addExpense"
        visible: expenses.canWrite
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 24
        height: 56
        leftPadding: 20
        rightPadding: 20
        background: Rectangle { radius: 28; color: AppTheme.error }
        contentItem: IconText { icon: "\ue145"; text: "مصروف جديد"; tone: AppTheme.onAccent }
        onClicked: expenses.openAdd()
    }
}
