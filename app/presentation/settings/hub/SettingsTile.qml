import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// One row of a settings card: the icon (`glyph`) in a small tinted square, the title in bold over a muted
// subtitle, and at the trailing side `trailing` or, without one, a forward arrow. A tap anywhere on the row runs
// `clicked`. A thin indented divider follows it unless it is the card's last shown row.
ItemDelegate {
    id: root

    property string glyph
    property string title
    property string subtitle
    property color iconColor: titleColor.a > 0 ? titleColor : AppTheme.primary
    property color titleColor: "transparent"
    property Component trailing: null

    readonly property bool lastShown: {
        const rows = parent ? parent.children : []
        for (let i = rows.length - 1; i >= 0; --i)
            if (rows[i].visible) return rows[i] === root
        return true
    }

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: AppTheme.tileRadius
            color: Qt.rgba(root.iconColor.r, root.iconColor.g, root.iconColor.b, AppTheme.dark ? 0.2 : 0.1)
            MaterialIcon { anchors.centerIn: parent; icon: root.glyph; size: 22; color: root.iconColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                font.pixelSize: 15
                color: root.titleColor.a > 0 ? root.titleColor : AppTheme.text
                elide: Text.ElideRight
            }
            Label {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.subtitle
                font.pixelSize: 12
                color: AppTheme.mutedText
                wrapMode: Text.Wrap
            }
        }
        Loader {
            objectName: "tileTrailing"
            sourceComponent: root.trailing !== null ? root.trailing : forwardArrow
        }
    }

    Component {
        id: forwardArrow
        MaterialIcon { icon: "\ue5cb"; size: 20; color: AppTheme.mutedText }
    }

    Rectangle {
        visible: !root.lastShown
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.leftMargin: 70
        anchors.left: parent.left
        height: 1
        color: AppTheme.border
    }
}
