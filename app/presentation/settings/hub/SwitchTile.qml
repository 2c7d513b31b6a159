import QtQuick
import QtQuick.Controls.Material
import Zelmora

// A settings row with a switch that shows `isOn`: flipping the switch, or tapping elsewhere on the row, asks for
// the opposite value through `switched` (the row's tap only with `tapToggles`); the switch keeps showing `isOn` as
// the owner of the value answers.
SettingsTile {
    id: root

    property bool isOn
    property bool tapToggles: true
    signal switched(bool value)

    onClicked: if (root.tapToggles) root.switched(!root.isOn)
    trailing: Switch {
        objectName: "tileSwitch"
        checked: root.isOn
        onToggled: {
            const value = checked
            checked = Qt.binding(() => root.isOn)
            root.switched(value)
        }
    }
}
