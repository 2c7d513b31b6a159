import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The cash vault: the balance card with the period's money in and out (a tap opens the breakdown), the operations
// header with its actions, and the rows grouped by day. Every amount is masked in privacy mode.
Page {
    id: root

    signal closeRequested()

    VaultViewState { id: vault }

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        title: "الخزينة"
        onBack: root.closeRequested()
    }

    // One of the period's two figures on the balance card.
    component CompactStat: Rectangle {
        id: stat
        property string caption
        property string icon
        property string value
        property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        height: 64
        radius: AppTheme.cardRadius
        color: Qt.alpha(AppTheme.onAccent, 0.14)
        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4
            Row {
                spacing: 4
                MaterialIcon { icon: stat.icon; size: 16; color: stat.tone }
                Label { text: stat.caption; color: Qt.alpha(AppTheme.onAccent, 0.8); font.pixelSize: 12 }
            }
            Label {
                objectName: "statValue"
                width: parent.width
                text: stat.value
                color: AppTheme.onAccent
                font.bold: true
                font.pixelSize: 16
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    component HeaderAction: ToolButton {
        property string tip
        property color tone: AppTheme.primary
        font.family: AppTheme.iconFont
        font.pixelSize: 22
        Material.foreground: tone
        ToolTip.visible: hovered
        ToolTip.text: tip
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1000

        ListView {
            id: list
            objectName: "vaultList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8
            clip: true
            model: vault.loading ? null : vault.rows

            header: Column {
                width: list.width
                spacing: 16
                topPadding: 12
                bottomPadding: 8

                Rectangle {
                    objectName: "balanceCard"
                    width: parent.width
                    height: balanceColumn.implicitHeight + 40
                    radius: AppTheme.largeRadius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.vaultGradientStart }
                        GradientStop { position: 1; color: AppTheme.vaultGradientEnd }
                    }
                    MouseArea { anchors.fill: parent; onClicked: vault.openBreakdown() }

                    Column {
                        id: balanceColumn
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 10
                        RowLayout {
                            width: parent.width
                            Label { Layout.fillWidth: true; text: "الرصيد الإجمالي المتوفر"; color: Qt.alpha(AppTheme.onAccent, 0.8); font.pixelSize: 14 }
                            MaterialIcon { icon: vault.privacy ? "\ue8f5" : "\ue8f4"; size: 20; color: Qt.alpha(AppTheme.onAccent, 0.7) }
                        }
                        Label {
                            objectName: "balance"
                            text: vault.balanceText
                            color: AppTheme.onAccent
                            font.pixelSize: 32
                            font.bold: true
                            LayoutMirroring.enabled: false
                        }
                        Label {
                            visible: vault.privacy
                            text: "وضع الخصوصية مفعّل: المبالغ مخفية"
                            color: Qt.alpha(AppTheme.onAccent, 0.75)
                            font.pixelSize: 12
                        }
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            CompactStat {
                                objectName: "incomeStat"
                                caption: "الدخل"
                                icon: "\ue5db"
                                tone: AppTheme.darkLook.ledgerLowers
                                value: vault.incomeText
                            }
                            CompactStat {
                                objectName: "expenseStat"
                                caption: "المصروفات"
                                icon: "\ue5d8"
                                tone: AppTheme.darkLook.ledgerRaises
                                value: vault.expenseText
                            }
                        }
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: 4
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "سجل العمليات"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
                        Label { objectName: "rowCount"; text: vault.countText; font.pixelSize: 12; color: AppTheme.mutedText }
                    }
                    HeaderAction {
                        objectName: "addIncome"
                        visible: vault.canAddIncome
                        text: "\ue147"
                        tip: "إضافة دخل"
                        tone: AppTheme.success
                        onClicked: vault.openIncome()
                    }
                    HeaderAction {
                        objectName: "filterButton"
                        text: "\ue152"
                        tip: "تصفية"
                        tone: vault.periodSet ? AppTheme.onAccent : AppTheme.primary
                        background: Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: AppTheme.panelRadius
                            color: vault.periodSet ? AppTheme.primary : "transparent"
                        }
                        onClicked: vault.openFilter()
                    }
                    HeaderAction {
                        objectName: "printReport"
                        text: "\ue415"
                        tip: "طباعة تقرير (A4)"
                        onClicked: vault.printReport()
                    }
                    HeaderAction {
                        objectName: "clearPeriod"
                        visible: vault.periodSet
                        text: "\ue5cd"
                        tip: "إلغاء التصفية"
                        tone: AppTheme.error
                        onClicked: vault.clearPeriod()
                    }
                }
            }

            section.property: "group"
            section.delegate: Label {
                required property string section
                objectName: "groupLabel"
                width: list.width
                topPadding: 8
                bottomPadding: 4
                text: section
                font.bold: true
                font.pixelSize: 13
                color: AppTheme.mutedText
            }

            delegate: Rectangle {
                id: row
                required property int index
                required property string label
                required property string detail
                required property string creator
                required property string amount
                required property string time
                required property bool incoming
                required property bool archived
                readonly property color tone: archived ? AppTheme.neutral : incoming ? AppTheme.success : AppTheme.error
                objectName: "vaultRow"
                width: list.width
                height: rowLayout.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppTheme.card
                border.color: AppTheme.border
                opacity: archived ? 0.6 : 1

                RowLayout {
                    id: rowLayout
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 12

                    Rectangle {
                        width: 44; height: 44; radius: 22
                        color: Qt.alpha(row.tone, 0.14)
                        MaterialIcon {
                            anchors.centerIn: parent
                            icon: row.archived ? "\ue14b" : row.incoming ? "\ue5db" : "\ue5d8"
                            size: 22
                            color: row.tone
                        }
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "rowLabel"
                            width: parent.width
                            text: row.label
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.bold: true
                            font.strikeout: row.archived
                            color: row.archived ? AppTheme.mutedText : AppTheme.text
                        }
                        Label {
                            objectName: "rowDetail"
                            width: parent.width
                            visible: row.detail.length > 0
                            text: row.detail
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: 12
                            font.strikeout: row.archived
                            color: AppTheme.mutedText
                        }
                        Row {
                            visible: row.creator.length > 0
                            spacing: 4
                            MaterialIcon { icon: "\ue7fd"; size: 14; color: AppTheme.mutedText }
                            Label { text: row.creator; font.pixelSize: 11; color: AppTheme.mutedText }
                        }
                    }
                    Column {
                        spacing: 2
                        Label {
                            objectName: "rowAmount"
                            anchors.right: parent.right
                            text: row.amount
                            font.bold: true
                            font.pixelSize: 16
                            font.strikeout: row.archived
                            color: row.tone
                            LayoutMirroring.enabled: false
                        }
                        Label {
                            anchors.right: parent.right
                            text: row.time
                            font.pixelSize: 11
                            color: AppTheme.mutedText
                            LayoutMirroring.enabled: false
                        }
                    }
                    HeaderAction {
                        objectName: "printThermal"
                        text: "\ue8b0"
                        tip: "طباعة حرارية"
                        tone: AppTheme.mutedText
                        onClicked: vault.printThermal(row.index)
                    }
                    HeaderAction {
                        objectName: "printReceipt"
                        text: "\ue415"
                        tip: "طباعة A4"
                        tone: AppTheme.mutedText
                        onClicked: vault.printReceipt(row.index)
                    }
                }
            }

            footer: Item { width: list.width; height: 24 }
        }

        ListShimmer {
            anchors.fill: parent
            anchors.topMargin: list.headerItem ? list.headerItem.height : 0
            visible: vault.loading
        }

        Column {
            objectName: "noRows"
            anchors.horizontalCenter: parent.horizontalCenter
            y: (list.headerItem ? list.headerItem.height : 0) + 40
            visible: !vault.loading && vault.rows.count === 0
            spacing: 10
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: "\ue889"; size: 64; color: Qt.alpha(AppTheme.mutedText, 0.5) }
            Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد عمليات تطابق الفلتر"; color: AppTheme.mutedText; font.pixelSize: 15 }
        }
    }
}
