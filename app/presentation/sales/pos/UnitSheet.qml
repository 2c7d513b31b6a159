import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The choice between the base unit and the carton for a packaged product, with each one's price and what is
// available of it; either choice closes the sheet first.
BottomSheet {
    id: root

    property UnitChoice choice

    Item { width: parent.width; height: 8 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        MaterialIcon { icon: "\ue1a1"; size: 30; color: AppTheme.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.choice ? root.choice.productName : ""
                font.bold: true
                font.pixelSize: 17
                elide: Text.ElideRight
                color: AppTheme.text
            }
            Label { text: "اختر وحدة البيع المطلوبة"; color: AppTheme.mutedText }
        }
    }
    Item { width: parent.width; height: 16 }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        UnitOption {
            objectName: "baseOption"
            tone: AppTheme.info
            icon: "\ue1bd"
            title: root.choice ? root.choice.baseTitle : ""
            price: root.choice ? root.choice.basePrice : ""
            available: root.choice ? root.choice.baseAvailable : ""
            availableColour: root.choice && root.choice.baseInStock ? AppTheme.success : AppTheme.error
            onChosen: {
                const choice = root.choice
                root.close(undefined)
                choice.chooseBase()
            }
        }
        UnitOption {
            objectName: "cartonOption"
            tone: AppTheme.success
            icon: "\ue156"
            title: root.choice ? root.choice.cartonTitle : ""
            price: root.choice ? root.choice.cartonPrice : ""
            available: root.choice ? root.choice.cartonAvailable : ""
            availableColour: root.choice && root.choice.noFullCarton ? AppTheme.orange : AppTheme.success
            note: root.choice ? root.choice.factorLine : ""
            onChosen: {
                const choice = root.choice
                root.close(undefined)
                choice.chooseCarton()
            }
        }
    }
    Item { width: parent.width; height: 24 }

    component UnitOption: Rectangle {
        id: option
        property color tone
        property string icon
        property string title
        property string price
        property string available
        property color availableColour
        property string note
        signal chosen()

        Layout.fillWidth: true
        Layout.preferredHeight: 170
        radius: AppTheme.cardRadius
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
        border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.5)
        MouseArea { anchors.fill: parent; onClicked: option.chosen() }
        Column {
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; icon: option.icon; size: 30; color: option.tone }
            Label { objectName: "title"; anchors.horizontalCenter: parent.horizontalCenter; text: option.title; font.bold: true; font.pixelSize: 16; color: option.tone }
            Label { objectName: "price"; anchors.horizontalCenter: parent.horizontalCenter; text: option.price; color: AppTheme.text; font.pixelSize: 15 }
            Label { objectName: "available"; anchors.horizontalCenter: parent.horizontalCenter; text: option.available; color: option.availableColour }
            Label {
                objectName: "note"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: option.note.length > 0
                text: option.note
                font.pixelSize: 11
                color: AppTheme.mutedText
            }
        }
    }
}
