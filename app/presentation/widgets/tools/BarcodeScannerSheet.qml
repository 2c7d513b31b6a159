import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Zelmora

// The camera's picture with a guide frame, closing with the first barcode read (BarcodeScannerState). The frame is
// only a guide: codes are read from the whole picture. Without a camera the area stays dark with the reason.
BottomSheet {
    id: root

    property BarcodeScannerState scanner

    maxHeightRatio: 0.7

    Connections {
        target: root.scanner
        function onScanned(code) { root.close(code) }
    }

    RowLayout {
        x: 20
        width: parent.width - 40
        height: 48
        Label {
            Layout.fillWidth: true
            text: "مسح الباركود"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
        ToolButton {
            objectName: "closeScanner"
            text: "\ue5cd"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            Material.foreground: AppTheme.mutedText
            onClicked: root.close(undefined)
        }
    }
    Item { width: parent.width; height: 8 }
    Rectangle {
        id: cameraArea
        objectName: "cameraArea"
        x: 16
        width: parent.width - 32
        // The sheet takes 70% of the window: the handle, the title row and the margins take the rest.
        height: Math.max(200, root.height * root.maxHeightRatio - 120)
        radius: AppTheme.cardRadius
        color: AppTheme.camera
        clip: true

        VideoOutput {
            id: preview
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
            Component.onCompleted: if (root.scanner) root.scanner.start(preview.videoSink)
        }

        Item {
            id: guide
            anchors.centerIn: parent
            width: 250
            height: 150
            Rectangle {
                anchors.fill: parent
                radius: AppTheme.controlRadius
                color: "transparent"
                border.width: 1
                border.color: Qt.alpha(AppTheme.info, 0.5)
            }
            Rectangle {
                anchors.centerIn: parent
                width: 200
                height: 1
                color: Qt.alpha(AppTheme.info, 0.5)
            }
            Repeater {
                model: 4
                Item {
                    required property int index
                    readonly property bool atRight: index % 2 === 1
                    readonly property bool atBottom: index >= 2
                    x: atRight ? guide.width - 20 : 0
                    y: atBottom ? guide.height - 20 : 0
                    width: 20
                    height: 20
                    Rectangle { y: parent.atBottom ? 16 : 0; width: 20; height: 4; color: AppTheme.info }
                    Rectangle { x: parent.atRight ? 16 : 0; width: 4; height: 20; color: AppTheme.info }
                }
            }
        }

        Column {
            objectName: "scannerFailure"
            visible: root.scanner !== null && root.scanner.failure.length > 0
            anchors.centerIn: parent
            spacing: 10
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                icon: "\ue04c"
                size: 48
                color: AppTheme.darkLook.ledgerRaises
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.scanner ? root.scanner.failure : ""
                font.bold: true
                color: AppTheme.onAccent
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 24
            LayoutMirroring.enabled: false
            Repeater {
                model: [{ key: "torchButton", icon: "\ue3e7" }, { key: "cameraSwitch", icon: "\ue41e" }]
                RoundButton {
                    required property var modelData
                    objectName: modelData.key
                    width: 52
                    height: 52
                    text: modelData.icon
                    font.family: AppTheme.iconFont
                    font.pixelSize: 24
                    Material.background: Qt.alpha(AppTheme.camera, 0.55)
                    Material.foreground: AppTheme.onAccent
                    onClicked: modelData.key === "torchButton" ? root.scanner.toggleTorch() : root.scanner.switchCamera()
                }
            }
        }
    }
    Item { width: parent.width; height: 20 }
}
