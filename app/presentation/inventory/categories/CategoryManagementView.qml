import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The store's product and expense categories, one tab each: a card per category with its edit and delete buttons,
// and the add button for the selected tab. Every rule is in CategoryManagementState and the category controller.
Page {
    id: root

    signal closeRequested()

    CategoryManagementState { id: listState }

    background: Rectangle { color: AppTheme.background }

    header: Column {
        ScreenBar {
            width: parent.width
            title: "إدارة التصنيفات"
            onBack: root.closeRequested()
        }
        ResponsiveContainer {
            width: parent.width
            height: 56
            Rectangle {
                x: 16
                y: 4
                width: parent.width - 32
                height: 46
                radius: 23
                color: AppTheme.card
                border.color: AppTheme.border
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 4
                    spacing: 4
                    Repeater {
                        model: [{ title: "المنتجات", glyph: "\ue8cc" }, { title: "المصروفات", glyph: "\ue8a1" }]
                        delegate: AbstractButton {
                            id: tabButton
                            required property int index
                            required property var modelData
                            readonly property bool selected: listState.tab === index
                            objectName: index === 0 ? "productsTab" : "expensesTab"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            background: Rectangle {
                                radius: height / 2
                                color: tabButton.selected ? AppTheme.brand : "transparent"
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    MaterialIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        icon: tabButton.modelData.glyph
                                        size: 20
                                        color: tabButton.selected ? AppTheme.onAccent : AppTheme.mutedText
                                    }
                                    Label {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: tabButton.modelData.title
                                        font.bold: true
                                        color: tabButton.selected ? AppTheme.onAccent : AppTheme.mutedText
                                    }
                                }
                            }
                            onClicked: listState.tab = index
                        }
                    }
                }
            }
        }
    }

    readonly property var shownList: listState.tab === 0 ? listState.products : listState.expenses

    BusyIndicator {
        anchors.centerIn: parent
        visible: listState.isLoading
        running: visible
    }

    Column {
        objectName: "emptyCategories"
        anchors.centerIn: parent
        visible: !listState.isLoading && root.shownList.count === 0
        spacing: 12
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 110; height: 110; radius: 55
            color: AppTheme.primaryTint
            MaterialIcon { anchors.centerIn: parent; icon: "\ue892"; size: 56; color: AppTheme.brand }
        }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "لا توجد تصنيفات حالياً"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
        Label { anchors.horizontalCenter: parent.horizontalCenter; text: "اضغط على زر + لإضافة تصنيف جديد"; color: AppTheme.mutedText }
    }

    ResponsiveContainer {
        anchors.fill: parent
        visible: !listState.isLoading && root.shownList.count > 0

        ListView {
            id: list
            objectName: "categoryList"
            anchors.fill: parent
            topMargin: 12
            bottomMargin: 100
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: root.shownList
            delegate: Rectangle {
                id: card
                required property int index
                required property string name
                objectName: "categoryCard"
                x: 16
                width: list.width - 32
                height: 68
                radius: AppTheme.rowRadius
                color: AppTheme.card
                border.color: AppTheme.border
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 12
                    Rectangle {
                        width: 42; height: 42; radius: AppTheme.controlRadius
                        color: AppTheme.primaryTint
                        MaterialIcon { anchors.centerIn: parent; icon: "\ue892"; size: 22; color: AppTheme.brand }
                    }
                    Label {
                        objectName: "categoryName"
                        Layout.fillWidth: true
                        text: card.name
                        elide: Text.ElideRight
                        font.bold: true
                        font.pixelSize: 15
                        color: AppTheme.text
                    }
                    SquareAction {
                        objectName: "editCategory"
                        visible: listState.canWrite
                        glyph: "\ue3c9"
                        tone: AppTheme.info
                        onClicked: listState.openEdit(card.index)
                    }
                    SquareAction {
                        objectName: "deleteCategory"
                        visible: listState.canWrite
                        glyph: "\ue872"
                        tone: AppTheme.error
                        onClicked: listState.confirmDelete(card.index)
                    }
                }
            }
        }
    }

    component SquareAction: AbstractButton {
        id: square
        property string glyph
        property color tone
        Layout.preferredWidth: 40
        Layout.preferredHeight: 40
        background: Rectangle {
            radius: AppTheme.tileRadius
            color: Qt.rgba(square.tone.r, square.tone.g, square.tone.b, square.down ? 0.22 : 0.1)
        }
        contentItem: MaterialIcon { icon: square.glyph; size: 20; color: square.tone }
    }

    Button {
        objectName: "addCategory"
        visible: listState.canWrite
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 20
        height: 56
        leftPadding: 20
        rightPadding: 20
        text: "+  إضافة تصنيف"
        font.bold: true
        highlighted: true
        Material.background: AppTheme.brand
        onClicked: listState.openAdd()
    }
}
