import QtQuick
import QtQuick.Controls.Material
import Zelmora

// A bottom sheet with a title, two lines and a close button, as the point of sale's sheets are laid out.
BottomSheet {
    id: root

    Label {
        x: 24
        width: parent.width - 48
        text: "طريقة الدفع"
        font.bold: true
        font.pixelSize: 20
    }
    Item { width: parent.width; height: 12 }
    Repeater {
        model: ["فودافون كاش", "انستاباي", "حساب البنك"]
        delegate: RadioButton {
            required property string modelData
            required property int index
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: modelData
            checked: index === 0
        }
    }
    Item { width: parent.width; height: 8 }
    Button {
        objectName: "closeButton"
        x: 24
        width: parent.width - 48
        text: "إغلاق"
        onClicked: Navigator.closeTopRoute()
    }
    Item { width: parent.width; height: 16 }
}
