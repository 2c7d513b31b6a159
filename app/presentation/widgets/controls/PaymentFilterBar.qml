import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The payment chip row of a list (sales history, purchases): "الكل", "نقداً", "آجل", "جزئي". The chip equal to
// `current` is filled with its own colour; a tap emits `chosen(key)`.
Row {
    id: root

    property string current: "all"
    property color allColour: AppTheme.brand
    property bool dark: AppTheme.dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)

    signal chosen(string key)

    spacing: 8

    Repeater {
        model: [{key: "all", label: "الكل", icon: "\ue5c3", colour: root.allColour},
                {key: "cash", label: "نقداً", icon: "\ue227", colour: AppTheme.success},
                {key: "credit", label: "آجل", icon: "\ue8b5", colour: AppTheme.error},
                {key: "partial", label: "جزئي", icon: "\ue6c4", colour: AppTheme.warning}]
        delegate: Rectangle {
            id: chip
            required property var modelData
            readonly property bool active: root.current === modelData.key
            readonly property color ink: active ? AppTheme.onAccent : modelData.colour

            objectName: "paymentChip_" + modelData.key
            height: 36
            width: content.implicitWidth + 24
            radius: 18
            color: active ? modelData.colour : root.look.surface
            border.width: active ? 0 : 1
            border.color: root.look.border
            Behavior on color { ColorAnimation { duration: 200 } }

            Row {
                id: content
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { icon: chip.modelData.icon; size: 16; color: chip.ink }
                Label {
                    text: chip.modelData.label
                    font.pixelSize: 13
                    font.bold: chip.active
                    color: chip.active ? AppTheme.onAccent : root.look.chipText
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.chosen(chip.modelData.key)
            }
        }
    }
}
