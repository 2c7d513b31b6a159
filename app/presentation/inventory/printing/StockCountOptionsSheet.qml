import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The stock count's print options: a switch per optional column, each on when the sheet opens, the product column
// always printed, and the print button, which closes the sheet and lays out the count with the switches as set.
BottomSheet {
    id: root

    property var viewState: null

    component SwitchRow: RowLayout {
        id: switchRow
        property string title
        property string subtitle
        property alias checked: rowSwitch.checked
        property alias switchEnabled: rowSwitch.enabled
        signal toggled(bool value)
        x: 20
        width: parent.width - 40
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { Layout.fillWidth: true; text: switchRow.title; font.bold: true; color: AppTheme.text; horizontalAlignment: Text.AlignLeft }
            Label { Layout.fillWidth: true; visible: text.length > 0; text: switchRow.subtitle; font.pixelSize: 12; color: AppTheme.mutedText; horizontalAlignment: Text.AlignLeft }
        }
        Switch { id: rowSwitch; objectName: "columnSwitch"; onToggled: switchRow.toggled(checked) }
    }

    Item { width: 1; height: 12 }
    RowLayout {
        x: 20
        width: parent.width - 40
        Label { Layout.fillWidth: true; text: "خيارات طباعة التقرير"; font.bold: true; font.pixelSize: 18; color: AppTheme.text; horizontalAlignment: Text.AlignLeft }
        ToolButton { objectName: "closeOptions"; text: "\ue5cd"; font.family: AppTheme.iconFont; font.pixelSize: 22; onClicked: root.close(undefined) }
    }
    Label { width: parent.width; leftPadding: 20; rightPadding: 20; bottomPadding: 8; text: "اختر الأعمدة التي ترغب في طباعتها"; color: AppTheme.mutedText }
    Repeater {
        model: root.viewState ? root.viewState.printColumns : []
        delegate: SwitchRow {
            required property var modelData
            objectName: "printColumn_" + modelData.key
            title: modelData.title
            checked: modelData.on
            onToggled: value => root.viewState.setPrintColumn(modelData.key, value)
        }
    }
    SwitchRow {
        objectName: "productColumn"
        title: "المنتج"
        subtitle: "هذا العمود أساسي ولا يمكن إخفاؤه"
        checked: true
        switchEnabled: false
    }
    Item { width: 1; height: 12 }
    Button {
        objectName: "printNow"
        x: 20
        width: parent.width - 40
        height: 52
        highlighted: true
        text: "طباعة التقرير الآن"
        onClicked: {
            const options = root.viewState
            root.close(undefined)
            options.printNow()
        }
    }
    Item { width: 1; height: 20 }
}
