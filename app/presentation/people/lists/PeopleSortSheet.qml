import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The sort choice of a people list: five orders, the current one marked in the list's accent with a check; a choice
// applies and closes the sheet.
BottomSheet {
    id: root

    property PeopleListState list: null
    readonly property color accent: list ? list.accent : AppTheme.primary

    Item { width: 1; height: 12 }
    Label { width: parent.width; leftPadding: 20; rightPadding: 20; bottomPadding: 10; text: "فرز حسب"; font.bold: true; font.pixelSize: 18; color: AppTheme.text }
    Repeater {
        model: root.list ? root.list.sortOptions : []
        delegate: ItemDelegate {
            id: option
            required property var modelData
            readonly property bool chosen: root.list !== null && root.list.sortOption === modelData.key
            objectName: "sort_" + modelData.key
            x: 12
            width: parent.width - 24
            height: 54
            contentItem: RowLayout {
                spacing: 12
                MaterialIcon { icon: option.modelData.icon; size: 22; color: option.chosen ? root.accent : AppTheme.mutedText }
                Label {
                    Layout.fillWidth: true
                    text: option.modelData.label
                    font.bold: option.chosen
                    color: option.chosen ? root.accent : AppTheme.text
                }
                MaterialIcon { objectName: "sortMark"; visible: option.chosen; icon: "\ue876"; size: 22; color: root.accent }
            }
            onClicked: {
                root.list.sortOption = modelData.key
                root.close(undefined)
            }
        }
    }
    Item { width: 1; height: 20 }
}
