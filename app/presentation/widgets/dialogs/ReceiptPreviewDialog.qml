import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The roll receipt's preview: its pages as pictures on white sheets, with printing and sharing. Tapping outside the
// card closes it.
Item {
    id: root

    required property ReceiptPreview preview
    signal closeRequested()

    readonly property bool dark: Material.theme === Material.Dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)

    Connections {
        target: root.preview
        function onMessageShown(durationMs) {
            snackbarTimer.interval = durationMs
            snackbarTimer.restart()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.scrimStrong
        MouseArea {
            anchors.fill: parent
            onClicked: root.closeRequested()
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(440, parent.width - 32)
        height: parent.height - 64
        radius: AppTheme.cardRadius
        color: root.look.panel
        clip: true

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 76
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.brand }
                    GradientStop { position: 1; color: AppTheme.brandDeep }
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 16
                    spacing: 10

                    Label {
                        text: "\ue8b0"
                        font.family: AppTheme.iconFont
                        font.pixelSize: 28
                        color: AppTheme.onAccent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            text: "الفاتورة الحرارية"
                            font.bold: true
                            font.pixelSize: 18
                            color: AppTheme.onAccent
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "يمكنك طباعة الفاتورة أو مشاركتها كصورة"
                            font.pixelSize: 13
                            color: AppTheme.brandOnDeep
                            elide: Text.ElideRight
                        }
                    }
                    ToolButton {
                        objectName: "quickPrintButton"
                        text: "\ue8ad"
                        font.family: AppTheme.iconFont
                        font.pixelSize: 22
                        Material.foreground: AppTheme.onAccent
                        ToolTip.text: "طباعة فورية"
                        ToolTip.visible: hovered
                        onClicked: root.preview.print()
                    }
                    ToolButton {
                        objectName: "closeButton"
                        text: "\ue5cd"
                        font.family: AppTheme.iconFont
                        font.pixelSize: 22
                        Material.foreground: AppTheme.onAccent
                        ToolTip.text: "إغلاق"
                        ToolTip.visible: hovered
                        onClicked: root.closeRequested()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: AppTheme.neutral

                Flickable {
                    id: pagesView
                    objectName: "pagesView"
                    anchors.fill: parent
                    clip: true
                    contentHeight: sheets.height + 32
                    ScrollBar.vertical: ScrollBar {}

                    Column {
                        id: sheets
                        y: 16
                        width: pagesView.width
                        spacing: 12

                        Repeater {
                            objectName: "pageRepeater"
                            model: root.preview.pageCount
                            delegate: Rectangle {
                                id: sheet
                                required property int index
                                x: (sheets.width - width) / 2
                                width: Math.min(page.implicitWidth / 2 + 16, sheets.width - 32)
                                height: page.height + 16
                                color: AppTheme.paper
                                radius: 4

                                PageImage {
                                    id: page
                                    preview: root.preview
                                    pageIndex: sheet.index
                                    anchors.centerIn: parent
                                    width: sheet.width - 16
                                    height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 12

                Button {
                    objectName: "printButton"
                    Layout.preferredWidth: (card.width - 36) * 3 / 5
                    highlighted: true
                    Material.accent: AppTheme.brand
                    contentItem: Row {
                        spacing: 8
                        layoutDirection: Qt.RightToLeft
                        Label { text: "\ue8ad"; font.family: AppTheme.iconFont; font.pixelSize: 20; color: AppTheme.onAccent }
                        Label { text: "طباعة الفاتورة"; font.bold: true; color: AppTheme.onAccent }
                    }
                    onClicked: root.preview.print()
                }
                Button {
                    objectName: "shareButton"
                    Layout.preferredWidth: (card.width - 36) * 2 / 5
                    flat: true
                    contentItem: Row {
                        spacing: 8
                        layoutDirection: Qt.RightToLeft
                        Label { text: "\ue80d"; font.family: AppTheme.iconFont; font.pixelSize: 20; color: AppTheme.brand }
                        Label { text: "مشاركة"; font.bold: true; color: AppTheme.brand }
                    }
                    onClicked: root.preview.share()
                }
            }
        }
    }

    Rectangle {
        objectName: "snackbar"
        visible: snackbarTimer.running
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(480, parent.width - 32)
        height: snackbarText.implicitHeight + 24
        radius: AppTheme.smallRadius
        color: root.preview.messageIsError ? AppTheme.error : AppTheme.success

        Label {
            id: snackbarText
            anchors.fill: parent
            anchors.margins: 12
            text: root.preview.messageTitle + "\n" + root.preview.message
            color: AppTheme.onAccent
            wrapMode: Text.Wrap
        }
        Timer { id: snackbarTimer }
    }
}
