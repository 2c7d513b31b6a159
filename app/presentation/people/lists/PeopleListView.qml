import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The customer list and the supplier list as one screen, told apart by `kind` (CustomersView, SuppliersView): a
// pinned row of search, sort and print, the two statistics above the first card, one card per person shown, and
// the add button for an account allowed to add. Every rule is in PeopleListState and PersonCardState.
Page {
    id: root

    property alias kind: list.kind
    signal closeRequested()

    PeopleListState { id: list }
    readonly property color accent: list.accent

    background: Rectangle { color: AppTheme.background }

    header: ScreenBar {
        objectName: "screenBar"
        title: list.title
        onBack: root.closeRequested()
    }

    component Statistic: Rectangle {
        property string title
        property string value
        property string glyph
        property color tone
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        height: 86
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: AppTheme.border
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            Rectangle {
                width: 44; height: 44; radius: AppTheme.controlRadius
                color: Qt.alpha(tone, 0.14)
                MaterialIcon { anchors.centerIn: parent; icon: glyph; size: 24; color: tone }
            }
            Column {
                Layout.fillWidth: true
                spacing: 4
                Label { width: parent.width; text: title; elide: Text.ElideRight; font.pixelSize: 12; color: AppTheme.mutedText }
                Label {
                    width: parent.width
                    text: value
                    font.bold: true
                    font.pixelSize: 18
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    // From the reading side (mirrored), also for a bare count, which has no direction of its own.
                    horizontalAlignment: Text.AlignLeft
                    color: AppTheme.text
                }
            }
        }
    }

    component Statistics: RowLayout {
        objectName: "statistics"
        width: parent ? parent.width : 0
        spacing: 10
        Statistic {
            objectName: "totalStatistic"
            title: list.totalTitle
            value: list.totalText
            glyph: list.isCustomers ? "\ue8e5" : "\ue263"
            tone: list.isCustomers ? AppTheme.success : AppTheme.orange
        }
        Statistic {
            objectName: "countStatistic"
            title: list.countTitle
            value: list.countText
            glyph: list.isCustomers ? "\ue7ef" : "\ue558"
            tone: root.accent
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
            color: Qt.alpha(square.tone, square.down ? 0.25 : 0.14)
        }
        contentItem: MaterialIcon { icon: square.glyph; size: 26; color: square.tone }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.forceActiveFocus()
    }

    ResponsiveContainer {
        anchors.fill: parent
        maxWidth: 1000

        ListView {
            id: cards
            objectName: "personList"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            clip: true
            spacing: 12
            model: list.isLoading ? null : list.persons
            // No current card: a list that takes its first rows would hand the keyboard to the first one, away
            // from the search being typed into.
            currentIndex: -1
            headerPositioning: ListView.OverlayHeader
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}

            header: StickyHeader {
                extent: 75
                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.background
                    RowLayout {
                        anchors.fill: parent
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        spacing: 8
                        FormField {
                            objectName: "searchField"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            placeholder: list.searchHint
                            icon: "\ue8b6"
                            iconColor: root.accent
                            text: list.search
                            onEdited: list.search = text
                            ToolButton {
                                objectName: "clearSearch"
                                visible: list.search.length > 0
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\ue5c9"
                                font.family: AppTheme.iconFont
                                font.pixelSize: 20
                                Material.foreground: AppTheme.mutedText
                                onClicked: list.search = ""
                            }
                        }
                        SquareButton {
                            objectName: "sortButton"
                            glyph: "\ue429"
                            tone: root.accent
                            onClicked: list.openSort()
                        }
                        SquareButton {
                            objectName: "printButton"
                            glyph: "\ue415"
                            tone: AppTheme.error
                            ToolTip.visible: hovered
                            ToolTip.text: list.printTip
                            onClicked: list.printReport()
                        }
                    }
                }
            }

            footer: Column {
                width: cards.width
                visible: cards.count === 0
                height: visible ? implicitHeight : 0
                Statistics {}
                ListShimmer {
                    width: parent.width
                    height: 360
                    visible: list.isLoading
                    itemHeight: 110
                }
                Item { width: 1; height: 100; visible: !list.isLoading }
                Rectangle {
                    visible: !list.isLoading
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 110; height: 110; radius: 55
                    color: Qt.alpha(root.accent, 0.1)
                    MaterialIcon { anchors.centerIn: parent; icon: "\ue7ef"; size: 56; color: root.accent }
                }
                Label {
                    objectName: "emptyNotice"
                    visible: !list.isLoading
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 14
                    text: list.emptyText
                    color: AppTheme.mutedText
                    font.pixelSize: 16
                }
                Item { width: 1; height: 90 }
            }

            delegate: Column {
                id: row
                required property int index
                required property var person
                width: cards.width
                spacing: 12
                Loader {
                    width: parent.width
                    active: row.index === 0
                    visible: active
                    sourceComponent: Statistics {}
                }
                PersonCard {
                    objectName: "personCard"
                    width: parent.width
                    person: row.person
                }
                // Room under the last card for the add button.
                Item { width: 1; height: 70; visible: row.index === cards.count - 1 }
            }
        }
    }

    RoundButton {
        objectName: "addPerson"
        visible: list.canAdd
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        height: 56
        radius: AppTheme.cardRadius
        highlighted: true
        Material.background: root.accent
        contentItem: IconText { objectName: "addText"; icon: "\ue145"; text: list.addText; tone: AppTheme.onAccent }
        leftPadding: 20
        rightPadding: 20
        onClicked: list.openAdd()
    }
}
