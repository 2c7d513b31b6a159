import QtQuick
import QtQuick.Layouts
import Zelmora

// The placeholder of one figure card: full width and 100 high.
Rectangle {
    id: root

    implicitHeight: 100
    radius: AppTheme.cardRadius
    color: AppTheme.card
    border.color: Qt.alpha(AppTheme.mid, 0.15)

    ShimmerArea {
        id: area
        anchors.fill: parent
        anchors.margins: 14

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                ShimmerBox { area: area; Layout.preferredWidth: 40; Layout.preferredHeight: 40; radius: AppTheme.panelRadius }
                Item { Layout.fillWidth: true }
                ShimmerBox { area: area; Layout.preferredWidth: 48; Layout.preferredHeight: 12 }
            }
            ShimmerBox { area: area; Layout.preferredWidth: 120; Layout.preferredHeight: 24 }
            ShimmerBox { area: area; Layout.preferredWidth: 80; Layout.preferredHeight: 12 }
        }
    }
}
