import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The home tab: the what's-new card, the figures for an account that may see them (the period's snapshot and the
// four all-time cards, skeletons until the first load ends) and the modules the account's rights open. It holds
// nothing of its own; every part follows the account, the preferences and the figures as they change.
Rectangle {
    id: root
    objectName: "dashboardView"

    color: AppTheme.background

    DashboardViewState { id: dashboard }

    Flickable {
        id: scroller
        objectName: "dashboardScroller"
        anchors.fill: parent
        // Blank space below the grid, clear of the floating navigation bar.
        contentHeight: content.implicitHeight + 16 + 96
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            y: 16
            width: Math.min(root.width, 1100) - 32
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            AppUpdateCard {
                Layout.fillWidth: true
            }

            ColumnLayout {
                objectName: "statistics"
                visible: dashboard.showsStats
                Layout.fillWidth: true
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "summaryTitle"
                        Layout.fillWidth: true
                        text: dashboard.summaryTitle
                        elide: Text.ElideRight
                        font.pixelSize: 17
                        font.bold: true
                        color: AppTheme.text
                    }
                    SummaryPeriodSelector {
                        objectName: "periodSelector"
                        word: dashboard.periodWord
                        choices: dashboard.periodChoices
                        onChosen: period => dashboard.choosePeriod(period)
                    }
                }

                CardShimmer {
                    objectName: "snapshotShimmer"
                    visible: dashboard.loading
                    Layout.fillWidth: true
                }
                DashboardSnapshotCard {
                    objectName: "snapshotCard"
                    visible: !dashboard.loading
                    Layout.fillWidth: true
                    columns: dashboard.snapshot
                    onClicked: dashboard.toggleSnapshot()
                }

                Label {
                    Layout.topMargin: 8
                    text: "نظرة عامة على البيانات"
                    font.pixelSize: 17
                    font.bold: true
                    color: AppTheme.text
                }

                GridLayout {
                    objectName: "overview"
                    Layout.fillWidth: true
                    columns: dashboard.overviewColumns(root.width)
                    columnSpacing: 12
                    rowSpacing: 12
                    // Four cards that stay: a change of the figures or masks rewrites their texts, never rebuilds them.
                    Repeater {
                        model: dashboard.overview.length
                        delegate: Item {
                            required property int index
                            readonly property var modelData: dashboard.overview[index]
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 100
                            CardShimmer {
                                objectName: "overviewShimmer"
                                visible: dashboard.loading
                                anchors.fill: parent
                            }
                            DashboardOverviewCard {
                                objectName: "overviewCard"
                                visible: !dashboard.loading
                                anchors.fill: parent
                                label: modelData.label
                                amount: modelData.text
                                glyph: modelData.icon
                                colour: modelData.colour
                                onClicked: dashboard.toggleOverview()
                            }
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                objectName: "modulesTitle"
                text: "إدارة النشاط"
                font.pixelSize: 17
                font.bold: true
                color: AppTheme.text
            }

            Grid {
                id: modules
                objectName: "moduleGrid"
                readonly property real tileWidth: (width - (columns - 1) * spacing) / columns
                Layout.fillWidth: true
                columns: dashboard.moduleColumns(width)
                spacing: 12
                Repeater {
                    model: dashboard.modules
                    delegate: DashboardModuleTile {
                        required property var modelData
                        objectName: "moduleTile"
                        width: modules.tileWidth
                        height: width / 1.1
                        title: modelData.title
                        glyph: modelData.icon
                        colour: modelData.colour
                        onClicked: dashboard.openModule(modelData.view)
                    }
                }
            }
        }
    }
}
