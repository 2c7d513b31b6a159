import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A number chosen with minus and plus within limits. The buttons change only the sheet's working copy;
// "حفظ التغييرات" hands it to the preferences' `saveMethod` and closes; any other way out discards it.
BottomSheet {
    id: root

    required property string heading
    required property string explanation
    required property real minimum
    required property real maximum
    required property real step
    required property int decimals
    required property real value
    required property DisplayPreferencesState prefs
    required property string saveMethod

    ValueStepper {
        id: stepper
        minimum: root.minimum
        maximum: root.maximum
        step: root.step
        decimals: root.decimals
        Component.onCompleted: value = root.value
    }

    Label {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: root.heading
        font.bold: true
        font.pixelSize: 18
        color: AppTheme.text
    }
    Label {
        width: parent.width
        topPadding: 6
        leftPadding: 24
        rightPadding: 24
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.explanation
        font.pixelSize: 13
        color: AppTheme.mutedText
    }
    Item {
        width: parent.width
        height: 110
        RowLayout {
            anchors.centerIn: parent
            spacing: 28
            LayoutMirroring.enabled: false
            RoundButton {
                objectName: "minusButton"
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                font.family: AppTheme.iconFont
                font.pixelSize: 26
                text: "\ue15b"
                Material.background: AppTheme.errorTint
                Material.foreground: AppTheme.error
                onClicked: stepper.decrease()
            }
            Label {
                objectName: "stepperValue"
                Layout.minimumWidth: 110
                horizontalAlignment: Text.AlignHCenter
                text: stepper.text
                font.bold: true
                font.pixelSize: 40
                color: AppTheme.text
            }
            RoundButton {
                objectName: "plusButton"
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                font.family: AppTheme.iconFont
                font.pixelSize: 26
                text: "\ue145"
                Material.background: AppTheme.successTint
                Material.foreground: AppTheme.success
                onClicked: stepper.increase()
            }
        }
    }
    Button {
        objectName: "saveButton"
        x: 20
        width: parent.width - 40
        height: 52
        highlighted: true
        text: "حفظ التغييرات"
        font.bold: true
        Material.accent: AppTheme.primary
        onClicked: {
            root.prefs[root.saveMethod](stepper.value)
            root.close(undefined)
        }
    }
    Item { width: parent.width; height: 16 }
}
