import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A labelled field that proposes texts from `options` while it has the focus; any other text may be typed. The
// owner reads and writes `text`, and hears `selected` when a proposal is chosen.
Column {
    id: root

    property string label
    property string icon
    property var options: []
    property alias text: field.text
    signal selected(string option)

    spacing: 6

    AutocompleteFilter {
        id: filter
        options: root.options
        text: field.text
    }

    Label {
        text: root.label
        font.bold: true
        font.pixelSize: 12
        color: AppTheme.mutedText
    }
    FormField {
        id: field
        objectName: "autocompleteInput"
        width: root.width
        icon: root.icon
        iconColor: AppTheme.brand
        ToolButton {
            objectName: "autocompleteClear"
            visible: field.text.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            onClicked: field.text = ""
        }
    }
    Popup {
        objectName: "autocompleteProposals"
        y: field.y + field.height + 4
        x: root.width - width
        width: 300
        height: Math.min(200, proposals.contentHeight + 8)
        padding: 4
        visible: field.input.activeFocus && !filter.chosen && filter.matches.length > 0
        closePolicy: Popup.NoAutoClose
        ListView {
            id: proposals
            anchors.fill: parent
            clip: true
            model: filter.matches
            delegate: ItemDelegate {
                required property string modelData
                width: proposals.width
                text: modelData
                onClicked: {
                    filter.choose(modelData)
                    field.text = modelData
                    field.input.cursorPosition = modelData.length
                    root.selected(modelData)
                }
            }
        }
    }
}
