import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The daily journal: the day chosen with its arrows, date chip and "اليوم", the four figure cards, the four tabs with
// their counts and the rows of the chosen one; the bar prints the day (nothing to print on an empty day) and reads
// it again.
Page {
    id: root

    signal closeRequested()

    DailyJournalViewState { id: journal }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "تقرير اليومية المفصل"
        onBack: root.closeRequested()
        Item {
            width: 48
            height: 48
            BusyIndicator {
                objectName: "exporting"
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: journal.exporting
            }
            ToolButton {
                objectName: "exportDay"
                anchors.centerIn: parent
                visible: !journal.exporting
                enabled: journal.canExport
                text: "\ue415"
                font.family: AppTheme.iconFont
                font.pixelSize: 24
                Material.foreground: AppTheme.error
                ToolTip.visible: hovered
                ToolTip.text: "معاينة وطباعة التقرير (PDF)"
                onClicked: journal.exportDay()
            }
        }
        ToolButton {
            objectName: "refreshDay"
            enabled: !journal.loading
            text: "\ue5d5"
            font.family: AppTheme.iconFont
            font.pixelSize: 24
            Material.foreground: AppTheme.text
            ToolTip.visible: hovered
            ToolTip.text: "تحديث البيانات"
            onClicked: journal.refresh()
        }
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1100

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            anchors.topMargin: 8
            spacing: 12

            RowLayout {
                objectName: "dateBar"
                Layout.fillWidth: true
                spacing: 8
                // Right to left: the day before stands on the right, the day after on the left.
                ToolButton {
                    objectName: "previousDay"
                    text: "\ue5cc"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 24
                    Material.foreground: AppTheme.text
                    ToolTip.visible: hovered
                    ToolTip.text: "اليوم السابق"
                    onClicked: journal.previousDay()
                }
                Rectangle {
                    objectName: "dateChip"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: 22
                    color: Qt.alpha(AppTheme.primary, AppTheme.dark ? 0.2 : 0.08)
                    border.color: Qt.alpha(AppTheme.primary, 0.3)
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon { icon: "\ue916"; size: 20; color: AppTheme.primary }
                        Label { objectName: "dateText"; text: journal.dateText; font.bold: true; font.pixelSize: 16; color: AppTheme.primary }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: journal.pickDate()
                    }
                }
                ToolButton {
                    objectName: "nextDay"
                    text: "\ue5cb"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 24
                    Material.foreground: AppTheme.text
                    ToolTip.visible: hovered
                    ToolTip.text: "اليوم التالي"
                    onClicked: journal.nextDay()
                }
                Item {
                    implicitWidth: 72
                    implicitHeight: 40
                    Button {
                        objectName: "todayButton"
                        anchors.fill: parent
                        visible: !journal.isToday
                        text: "اليوم"
                        flat: true
                        Material.foreground: AppTheme.primary
                        onClicked: journal.showToday()
                    }
                }
            }

            // A positioner, not a layout: the cards are made anew with each day's figures.
            Grid {
                id: figureGrid
                objectName: "figureCards"
                Layout.fillWidth: true
                columns: 2
                spacing: 12
                Repeater {
                    model: journal.figureCards
                    delegate: Rectangle {
                        id: figure
                        required property var modelData
                        objectName: "figureCard"
                        width: (figureGrid.width - 12) / 2
                        height: 96
                        radius: AppTheme.cardRadius
                        color: AppTheme.card
                        border.color: Qt.alpha(modelData.colour, 0.35)
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 2
                            Label { Layout.fillWidth: true; text: figure.modelData.title; font.pixelSize: 13; color: AppTheme.mutedText; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft }
                            Label {
                                objectName: "figureValue"
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                text: figure.modelData.value
                                font.bold: true
                                font.pixelSize: 20
                                fontSizeMode: Text.Fit
                                minimumPixelSize: 10
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft
                                color: figure.modelData.colour
                            }
                            Label { objectName: "figureSubtitle"; Layout.fillWidth: true; text: figure.modelData.subtitle; font.pixelSize: 12; color: AppTheme.mutedText; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft }
                        }
                    }
                }
            }

            ListView {
                objectName: "journalTabs"
                Layout.fillWidth: true
                implicitHeight: 44
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: journal.tabTitles
                delegate: Rectangle {
                    id: tabChip
                    required property string modelData
                    required property int index
                    readonly property bool current: journal.tab === index
                    objectName: "journalTab" + index
                    property string text: modelData
                    width: tabLabel.implicitWidth + 32
                    height: 40
                    y: 2
                    radius: AppTheme.panelRadius
                    color: current ? AppTheme.primary : AppTheme.surface
                    border.width: current ? 0 : 1
                    border.color: AppTheme.border
                    Label { id: tabLabel; anchors.centerIn: parent; text: tabChip.modelData; font.bold: tabChip.current; color: tabChip.current ? AppTheme.onAccent : AppTheme.text }
                    MouseArea { anchors.fill: parent; onClicked: journal.tab = tabChip.index }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "dayLoading"
                    anchors.centerIn: parent
                    visible: journal.loading
                }

                Column {
                    objectName: "emptyTab"
                    anchors.centerIn: parent
                    visible: !journal.loading && journal.rows.count === 0
                    spacing: 10
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue8f5"; size: 64; color: Qt.alpha(AppTheme.primary, 0.4) }
                    Label { objectName: "emptyText"; anchors.horizontalCenter: parent.horizontalCenter; text: journal.emptyText; color: AppTheme.mutedText; font.pixelSize: 15 }
                }

                ListView {
                    objectName: "journalRows"
                    anchors.fill: parent
                    visible: !journal.loading
                    clip: true
                    spacing: 8
                    model: journal.rows
                    delegate: Rectangle {
                        id: row
                        required property string title
                        required property string badge
                        required property string badgeColour
                        required property bool bookEntry
                        required property string line
                        required property string amount
                        required property string amountColour
                        required property string note
                        required property string noteColour
                        required property string accent
                        objectName: "journalRow"
                        width: ListView.view.width
                        height: 72
                        radius: AppTheme.rowRadius
                        color: AppTheme.card
                        border.color: Qt.alpha(accent, 0.3)
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 10
                            Rectangle { implicitWidth: 4; implicitHeight: 40; radius: 2; color: row.accent }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label { objectName: "rowTitle"; Layout.fillWidth: true; Layout.maximumWidth: implicitWidth; text: row.title; font.bold: true; color: AppTheme.text; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft }
                                    Rectangle {
                                        visible: row.badge.length > 0
                                        implicitWidth: rowBadge.implicitWidth + 14
                                        implicitHeight: 22
                                        radius: AppTheme.smallRadius
                                        color: Qt.alpha(row.badgeColour || AppTheme.neutral, 0.15)
                                        Label { id: rowBadge; objectName: "rowBadge"; anchors.centerIn: parent; text: row.badge; font.pixelSize: 11; font.bold: true; color: row.badgeColour || AppTheme.neutral }
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Rectangle {
                                        visible: row.bookEntry
                                        implicitWidth: bookLabel.implicitWidth + 12
                                        implicitHeight: 20
                                        radius: AppTheme.badgeRadius
                                        color: Qt.alpha(AppTheme.neutral, 0.2)
                                        Label { id: bookLabel; objectName: "bookEntry"; anchors.centerIn: parent; text: "تسوية دفترية"; font.pixelSize: 11; color: AppTheme.mutedText }
                                    }
                                    Label { objectName: "rowLine"; Layout.fillWidth: true; text: row.line; font.pixelSize: 12; color: AppTheme.mutedText; elide: Text.ElideRight; horizontalAlignment: Text.AlignLeft }
                                }
                            }
                            ColumnLayout {
                                spacing: 2
                                Label { objectName: "rowAmount"; Layout.alignment: Qt.AlignRight; text: row.amount; font.bold: true; color: row.amountColour || AppTheme.text }
                                Label { objectName: "rowNote"; Layout.alignment: Qt.AlignRight; visible: row.note.length > 0; text: row.note; font.pixelSize: 11; color: row.noteColour || AppTheme.mutedText }
                            }
                        }
                    }
                }
            }
        }
    }
}
