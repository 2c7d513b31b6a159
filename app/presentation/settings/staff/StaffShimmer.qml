import QtQuick
import QtQuick.Layouts
import Zelmora

// The placeholder of the staff page: the owner's card, a title bar and three staff cards, each shimmering on its
// own. It does not scroll.
Column {
    id: root

    readonly property color cardColor: AppTheme.surface
    readonly property color cardBorder: AppTheme.border

    padding: 16
    spacing: 12

    component Chip: ShimmerBox { Layout.preferredWidth: 64; Layout.preferredHeight: 22; radius: 11 }

    Rectangle {
        width: root.width - 32
        height: 128
        radius: AppTheme.cardRadius
        color: root.cardColor
        border.color: root.cardBorder
        ShimmerArea {
            id: ownerArea
            anchors.fill: parent
            anchors.margins: 16
            ColumnLayout {
                anchors.fill: parent
                spacing: 12
                RowLayout {
                    spacing: 12
                    ShimmerBox { area: ownerArea; Layout.preferredWidth: 48; Layout.preferredHeight: 48; radius: AppTheme.controlRadius }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        ShimmerBox { area: ownerArea; Layout.preferredWidth: 140; Layout.preferredHeight: 14 }
                        ShimmerBox { area: ownerArea; Layout.preferredWidth: 90; Layout.preferredHeight: 12 }
                    }
                    ShimmerBox { area: ownerArea; Layout.preferredWidth: 34; Layout.preferredHeight: 34; radius: AppTheme.tileRadius }
                }
                Chip { area: ownerArea; Layout.preferredWidth: 90 }
            }
        }
    }
    ShimmerArea {
        id: titleArea
        width: root.width - 32
        height: 20
        ShimmerBox { area: titleArea; width: 120; height: 18 }
    }
    Repeater {
        model: 3
        delegate: Rectangle {
            width: root.width - 32
            height: 112
            radius: AppTheme.cardRadius
            color: root.cardColor
            border.color: root.cardBorder
            ShimmerArea {
                id: staffArea
                anchors.fill: parent
                anchors.margins: 14
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 12
                    RowLayout {
                        spacing: 12
                        ShimmerBox { area: staffArea; Layout.preferredWidth: 44; Layout.preferredHeight: 44; radius: AppTheme.controlRadius }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            ShimmerBox { area: staffArea; Layout.preferredWidth: 120; Layout.preferredHeight: 14 }
                            ShimmerBox { area: staffArea; Layout.preferredWidth: 80; Layout.preferredHeight: 12 }
                        }
                        ShimmerBox { area: staffArea; Layout.preferredWidth: 28; Layout.preferredHeight: 28; radius: AppTheme.smallRadius }
                        ShimmerBox { area: staffArea; Layout.preferredWidth: 28; Layout.preferredHeight: 28; radius: AppTheme.smallRadius }
                    }
                    RowLayout {
                        spacing: 8
                        Chip { area: staffArea }
                        Chip { area: staffArea }
                        Chip { area: staffArea }
                    }
                }
            }
        }
    }
}
