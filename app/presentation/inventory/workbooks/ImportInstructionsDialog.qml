import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// Before an import: the workbook's seven columns in order, that only the name is required, and that the import
// touches stock alone. Closes with true for "استيراد".
AppDialog {
    id: root

    preferredWidth: 450

    Item {
        width: parent.width
        height: content.implicitHeight + 48

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 64
                height: 64
                radius: 32
                color: Qt.alpha(AppTheme.sky, 0.12)
                MaterialIcon { anchors.centerIn: parent; icon: "\ue24d"; size: 34; color: AppTheme.sky }
            }
            Label {
                objectName: "dialogTitle"
                Layout.alignment: Qt.AlignHCenter
                text: "تعليمات استيراد المنتجات"
                font.bold: true
                font.pixelSize: 19
            }
            Label {
                objectName: "dialogMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: AppTheme.mutedText
                text: "يرجى التأكد من أن ملف الإكسيل يحتوي على الأعمدة بالترتيب التالي. حقل \"الاسم\" هو الحقل الإجباري الوحيد، وسيتم تخطي أي صف لا يحتوي عليه."
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: notice.implicitHeight + 20
                radius: AppTheme.controlRadius
                color: Qt.alpha(AppTheme.orange, 0.1)
                RowLayout {
                    id: notice
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    MaterialIcon { icon: "\ue002"; size: 22; color: AppTheme.orange }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: root.look.orangeText
                        text: "هذه العملية تقوم بتحديث المخزون فقط، ولا تؤثر على حسابات الموردين أو الخزينة."
                    }
                }
            }
            Flow {
                id: tags
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [["1. الاسم", AppTheme.info], ["2. التصنيف", AppTheme.orange], ["3. سعر الشراء", AppTheme.online],
                            ["4. سعر البيع", AppTheme.teal], ["5. الكمية", AppTheme.purple], ["6. الوحدة", AppTheme.brand],
                            ["7. الباركود", AppTheme.neutralStrong]]
                    delegate: Rectangle {
                        required property var modelData
                        width: tag.implicitWidth + 20
                        height: 30
                        radius: 15
                        color: Qt.alpha(modelData[1], 0.12)
                        border.color: Qt.alpha(modelData[1], 0.4)
                        Label {
                            id: tag
                            anchors.centerIn: parent
                            text: modelData[0]
                            font.bold: true
                            font.pixelSize: 13
                            color: modelData[1]
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "إلغاء"
                    flat: true
                    onClicked: root.close(false)
                }
                Button {
                    objectName: "importButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "استيراد"
                    font.bold: true
                    highlighted: true
                    Material.accent: AppTheme.sky
                    onClicked: root.close(true)
                }
            }
        }
    }
}
