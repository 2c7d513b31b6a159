import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Pdf
import Zelmora

// A finished A4 or A5 document before it is printed or shared: every page exactly as generated, never laid out again.
Item {
    id: root

    required property var pdfBytes
    required property string title
    signal closeRequested()

    readonly property bool dark: Material.theme === Material.Dark
    // The theme's colours in this part's own look.
    readonly property var look: AppTheme.look(dark)

    ReportPreview {
        id: preview
        pdfBytes: root.pdfBytes
        title: root.title
    }

    Page {
    anchors.fill: parent
    background: Rectangle { color: root.look.background }

    header: ToolBar {
        Material.elevation: 0
        Material.background: root.look.panel

        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            // The start edge and an arrow pointing back to it: right in the right-to-left layout.
            text: "\ue5c8"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.closeRequested()
        }
        Label {
            anchors.centerIn: parent
            text: "معاينة التقرير"
            font.bold: true
            font.pixelSize: 18
        }
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(1100, parent.width)
        spacing: 0

        PdfMultiPageView {
            objectName: "pageView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            document: PdfDocument {
                objectName: "document"
                source: preview.source
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: actions.implicitHeight + 32
            color: root.look.surface
            layer.enabled: true

            Rectangle {
                anchors.bottom: parent.top
                width: parent.width
                height: 6
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: AppTheme.shadowFade }
                }
            }

            RowLayout {
                id: actions
                anchors.fill: parent
                anchors.margins: 16
                spacing: 16

                Button {
                    objectName: "printButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Material.background: AppTheme.sky
                    contentItem: Row {
                        spacing: 8
                        layoutDirection: Qt.RightToLeft
                        Label { text: "\ue8ad"; font.family: AppTheme.iconFont; font.pixelSize: 20; color: AppTheme.onAccent }
                        Label { text: "طباعة"; font.pixelSize: 16; color: AppTheme.onAccent }
                    }
                    onClicked: preview.print()
                }
                Button {
                    objectName: "shareButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Material.background: AppTheme.success
                    contentItem: Row {
                        spacing: 8
                        layoutDirection: Qt.RightToLeft
                        Label { text: "\ue80d"; font.family: AppTheme.iconFont; font.pixelSize: 20; color: AppTheme.onAccent }
                        Label { text: "مشاركة"; font.pixelSize: 16; color: AppTheme.onAccent }
                    }
                    onClicked: preview.share()
                }
            }
        }
    }
    }
}
