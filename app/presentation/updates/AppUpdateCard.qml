import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// What is new in the running build, at the top of the dashboard until dismissed ("إغلاق" or "حسناً، فهمت"); then an
// empty box, for this build for good.
Item {
    id: root

    readonly property alias cardState: cardState

    implicitHeight: cardState.dismissed ? 0 : card.implicitHeight
    visible: !cardState.dismissed

    AppUpdateCardState { id: cardState }

    Rectangle {
        id: card
        objectName: "updateCard"
        width: parent.width
        implicitHeight: column.implicitHeight
        radius: AppTheme.cardRadius
        color: AppTheme.surface
        border.color: AppTheme.brandBorder
        clip: true

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 68
                Layout.margins: 1
                radius: AppTheme.cardRadius
                color: AppTheme.brandWash

                // Square lower corners: only the card's top is rounded.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.radius
                    color: parent.color
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 12
                    Rectangle {
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: AppTheme.controlRadius
                        color: AppTheme.primary
                        MaterialIcon { anchors.centerIn: parent; icon: "\ue663"; size: 22; color: AppTheme.onAccent }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "updateCardTitle"
                            Layout.fillWidth: true
                            text: "ما الجديد في هذا التحديث؟"
                            font.bold: true
                            font.pixelSize: 16
                            color: AppTheme.text
                        }
                        Label {
                            objectName: "updateCardVersion"
                            Layout.fillWidth: true
                            text: cardState.versionLabel
                            font.pixelSize: 13
                            color: AppTheme.primary
                        }
                    }
                    ToolButton {
                        objectName: "updateCardClose"
                        font.family: AppTheme.iconFont
                        font.pixelSize: 20
                        text: "\ue5cd"
                        Material.foreground: AppTheme.mutedText
                        ToolTip.visible: hovered
                        ToolTip.text: "إغلاق"
                        onClicked: cardState.dismiss()
                    }
                }
            }

            Rectangle {
                objectName: "releaseNotesBox"
                visible: cardState.showsReleaseNotes
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.preferredHeight: notesColumn.implicitHeight + 24
                radius: AppTheme.controlRadius
                color: AppTheme.background
                border.color: AppTheme.border

                ColumnLayout {
                    id: notesColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Label {
                        objectName: "releaseNotesTitle"
                        visible: text !== ""
                        Layout.fillWidth: true
                        text: cardState.notesTitle
                        font.bold: true
                        font.pixelSize: 14
                        color: AppTheme.primary
                        wrapMode: Text.Wrap
                    }
                    TextEdit {
                        objectName: "releaseNotes"
                        Layout.fillWidth: true
                        text: cardState.releaseNotes
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.text
                        selectionColor: AppTheme.primary
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }

            ColumnLayout {
                objectName: "highlights"
                visible: !cardState.showsReleaseNotes
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 14

                Repeater {
                    model: [
                        {accent: AppTheme.warning, icon: "\uea0b", title: "أداء فائق وسرعة استجابة مضاعفة",
                         text: "تسريع تنفيذ عمليات البيع والشراء والدفعات وحساب لوحة التحكم بشكل فوري دون بطء أو انتظار."},
                        {accent: AppTheme.success, icon: "\ue9b0", title: "عرض شبكي وتصنيفات سريعة للمشتريات",
                         text: "تصفح منتجات الشراء من الموردين في شبكة منظّمة مع شريط تصنيفات وعرض التكلفة والرصيد المتاح."},
                        {accent: AppTheme.sky, icon: "\ue627", title: "مزامنة لحظية أكثر استقراراً بين الأجهزة",
                         text: "تحديث فوري وسلس للمخازن والأرصدة والفواتير على جميع الأجهزة المرتبطة بالحساب باستهلاك أقل للإنترنت."},
                        {accent: AppTheme.brand, icon: "\ue65f", title: "تجربة استخدام أكثر سلاسة وهدوءاً",
                         text: "إزالة وميض شاشات التحميل أثناء التحديثات الخلفية وتسريع التنقل بين الشاشات والتقارير."}
                    ]
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            radius: AppTheme.tileRadius
                            color: Qt.alpha(modelData.accent, 0.15)
                            MaterialIcon { anchors.centerIn: parent; icon: modelData.icon; size: 20; color: modelData.accent }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: modelData.title
                                font.bold: true
                                font.pixelSize: 14
                                color: AppTheme.text
                                wrapMode: Text.Wrap
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.text
                                font.pixelSize: 13
                                color: AppTheme.mutedText
                                wrapMode: Text.Wrap
                                lineHeight: 1.3
                            }
                        }
                    }
                }
            }

            Button {
                id: okButton
                objectName: "updateCardOk"
                // Mirrored with the layout: the card's end edge, on the left.
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 12
                Layout.bottomMargin: 8
                flat: true
                text: "حسناً، فهمت"
                onClicked: cardState.dismiss()
                contentItem: Row {
                    spacing: 6
                    MaterialIcon { icon: "\ue5ca"; size: 18; color: AppTheme.primary }
                    Label { text: okButton.text; font.bold: true; font.pixelSize: 14; color: AppTheme.primary }
                }
            }
        }
    }
}
