import QtQuick
import QtQuick.Layouts
import Zelmora

// The placeholder of a list: `itemCount` cards of `itemHeight`, 12 apart, with a margin of 16; it takes only the
// height it needs and does not scroll.
ShimmerArea {
    id: root

    property real itemHeight: 100
    property int itemCount: 6

    implicitHeight: itemCount > 0 ? 32 + itemCount * itemHeight + (itemCount - 1) * 12 : 0

    Column {
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Repeater {
            model: root.itemCount
            delegate: Rectangle {
                width: parent.width
                height: root.itemHeight
                radius: AppTheme.cardRadius
                color: AppTheme.card
                border.color: Qt.alpha(AppTheme.mid, 0.15)

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    ShimmerBox { area: root; Layout.preferredWidth: 50; Layout.preferredHeight: 50; radius: 25 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        ShimmerBox { area: root; Layout.fillWidth: true; Layout.preferredHeight: 14 }
                        ShimmerBox { area: root; Layout.preferredWidth: 100; Layout.preferredHeight: 12 }
                    }
                    ColumnLayout {
                        spacing: 10
                        ShimmerBox { area: root; Layout.alignment: Qt.AlignRight; Layout.preferredWidth: 60; Layout.preferredHeight: 14 }
                        ShimmerBox { area: root; Layout.alignment: Qt.AlignRight; Layout.preferredWidth: 40; Layout.preferredHeight: 12 }
                    }
                }
            }
        }
    }
}
