import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The last line of a roll receipt: up to three lines of text; blank brings back the default.
AppDialog {
    id: root

    required property DisplayPreferencesState prefs

    Label {
        width: parent.width
        topPadding: 22
        horizontalAlignment: Text.AlignHCenter
        text: "تخصيص تذييل الفاتورة الحرارية"
        font.bold: true
        font.pixelSize: 18
        color: AppTheme.text
    }
    Label {
        x: 20
        width: parent.width - 40
        topPadding: 10
        bottomPadding: 10
        wrapMode: Text.Wrap
        text: "أدخل النص أو الملاحظة التي ترغب في طباعتها في السطر الأخير بأسفل الفاتورة الحرارية (عند ترك الحقل فارغاً يظهر افتراضياً: زيلمورا - Zelmora):"
        font.pixelSize: 13
        color: AppTheme.mutedText
    }
    TextArea {
        id: field
        objectName: "footerField"
        x: 20
        width: parent.width - 40
        height: Math.min(implicitHeight, 110)
        wrapMode: TextEdit.Wrap
        placeholderText: "زيلمورا - Zelmora"
        text: root.prefs.footerText
        // Three lines at most.
        onLineCountChanged: if (lineCount > 3) remove(cursorPosition - 1, cursorPosition)
    }
    RowLayout {
        x: 20
        width: parent.width - 40
        spacing: 12
        Button {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            flat: true
            text: "إلغاء"
            onClicked: root.close(undefined)
        }
        Button {
            objectName: "saveButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            highlighted: true
            text: "حفظ"
            font.bold: true
            Material.accent: AppTheme.primary
            onClicked: {
                root.prefs.saveFooter(field.text)
                root.close(undefined)
            }
        }
    }
    Item { width: parent.width; height: 14 }
}
