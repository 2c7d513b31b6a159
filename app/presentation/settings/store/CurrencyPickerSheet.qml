import QtQuick
import QtQuick.Controls.Material
import Zelmora

// The store's currency: the offered currencies in their order, each with its symbol; a tap takes it and closes.
BottomSheet {
    id: root

    required property SettingsHubState hub

    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        bottomPadding: 12
        text: "اختر عملة المتجر"
        font.bold: true
        font.pixelSize: 18
        color: AppTheme.text
    }
    ListView {
        id: list
        objectName: "currencyList"
        width: parent.width
        height: Math.min(contentHeight, root.height * root.maxHeightRatio - 90)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.hub.currencies
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            required property var modelData
            objectName: "currency_" + modelData.code
            width: list.width
            leftPadding: 24
            rightPadding: 24
            contentItem: Item {
                implicitHeight: 24
                Label {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.name
                    font.pixelSize: 15
                    color: AppTheme.text
                }
                Label {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.symbol
                    font.bold: true
                    font.pixelSize: 15
                    color: AppTheme.text
                }
            }
            onClicked: {
                root.hub.chooseCurrency(modelData.symbol, modelData.code)
                root.close(undefined)
            }
        }
    }
}
