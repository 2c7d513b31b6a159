import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Zelmora

// The floating calculator: a round button that can be dragged anywhere on the window and opens the panel at its
// place; the panel closes back to the button. Its keys are CalculatorEngine's; the panel reads left to right.
Item {
    id: root

    // The frame's, which outlives these items.
    required property FloatingCalculatorState calculator
    readonly property CalculatorEngine engine: calculator.engine
    property bool expanded: false
    // The top-left corner of the button and of the panel.
    property real placeX: 20
    property real placeY: 120

    visible: calculator.shown

    Rectangle {
        id: bubble
        objectName: "calculatorBubble"
        visible: !root.expanded
        x: root.placeX
        y: root.placeY
        width: 56
        height: 56
        radius: 28
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.brandLight }
            GradientStop { position: 1; color: AppTheme.brandDeep }
        }
        border.width: drag.drag.active ? 4 : 2
        border.color: Qt.alpha(AppTheme.brand, drag.drag.active ? 0.5 : 0.25)
        MaterialIcon { anchors.centerIn: parent; icon: "\ue8f4"; color: AppTheme.onAccent; size: 28 }
        MouseArea {
            id: drag
            anchors.fill: parent
            drag.target: bubble
            onClicked: root.expanded = true
            onReleased: {
                if (!drag.drag.active && bubble.x === root.placeX && bubble.y === root.placeY) return
                const place = root.engine.bubblePosition(bubble.x, bubble.y, root.width, root.height)
                root.placeX = place.x
                root.placeY = place.y
                bubble.x = Qt.binding(() => root.placeX)
                bubble.y = Qt.binding(() => root.placeY)
            }
        }
    }

    Rectangle {
        id: panel
        objectName: "calculatorPanel"
        visible: root.expanded
        x: root.placeX
        y: root.placeY
        width: 280
        height: keys.implicitHeight + 24
        radius: AppTheme.largeRadius
        // Translucent over the blurred screen, so the screen shows through without its text competing with the keys.
        color: AppTheme.frost
        border.color: AppTheme.border
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        // The home screen behind the panel (the routes cover the calculator), blurred, cut to the panel's rounded
        // shape. The calculator fills the frame as the screen's layer does, so the panel's place is its place on that
        // layer. The layer is captured only while the panel is open: a captured item is drawn apart from the rest of
        // the window.
        Item {
            id: backdrop
            anchors.fill: parent
            z: -1
            visible: Navigator.homeLayer !== null
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: backdrop.width
                    height: backdrop.height
                    radius: panel.radius
                }
            }
            // A child here rather than a source made inline, as the dialog's: it gives back its hold on the home
            // screen when it leaves the window.
            ShaderEffectSource {
                id: capture
                anchors.fill: parent
                visible: false
                sourceItem: root.expanded ? Navigator.homeLayer : null
                sourceRect: Qt.rect(panel.x, panel.y, panel.width, panel.height)
            }
            FastBlur {
                anchors.fill: parent
                radius: 40
                source: capture
            }
        }

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: keys
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "closeCalculator"
                    text: "\ue5cd"
                    font.family: AppTheme.iconFont
                    Material.foreground: AppTheme.mutedText
                    onClicked: root.expanded = false
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "آلة حاسبة سريعة"
                    font.bold: true
                    color: AppTheme.text
                }
                ToolButton {
                    objectName: "copyResult"
                    text: "\ue14d"
                    font.family: AppTheme.iconFont
                    Material.foreground: AppTheme.primary
                    onClicked: root.engine.copyToClipboard()
                }
            }
            Flickable {
                id: display
                objectName: "calculatorDisplay"
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                contentWidth: line.implicitWidth
                contentX: Math.max(0, contentWidth - width)
                clip: true
                interactive: contentWidth > width
                Row {
                    id: line
                    x: Math.max(0, display.width - implicitWidth)
                    anchors.bottom: parent.bottom
                    spacing: 0
                    Label {
                        visible: root.engine.firstOperand.length > 0
                        anchors.baseline: main.baseline
                        text: root.engine.firstOperand + " "
                        font.pixelSize: 16
                        color: AppTheme.mutedText
                    }
                    Label {
                        visible: root.engine.pendingOperator.length > 0
                        anchors.baseline: main.baseline
                        text: root.engine.pendingOperator + " "
                        font.pixelSize: 22
                        font.bold: true
                        color: AppTheme.brand
                    }
                    Label {
                        id: main
                        objectName: "calculatorMain"
                        text: root.engine.mainText
                        font.pixelSize: 34
                        font.weight: Font.Black
                        color: AppTheme.text
                    }
                }
            }
            // Four columns; "AC" and "0" take two.
            GridLayout {
                Layout.fillWidth: true
                columns: 4
                rowSpacing: 0
                columnSpacing: 0
                Repeater {
                    model: ["AC", "←", "÷", "7", "8", "9", "×", "4", "5", "6", "-", "1", "2", "3", "+", "0", ".", "="]
                    Item {
                        required property string modelData
                        Layout.columnSpan: modelData === "AC" || modelData === "0" ? 2 : 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: Layout.columnSpan
                        Layout.preferredHeight: 56
                        CalculatorKey {
                            anchors.fill: parent
                            anchors.margins: 3
                            key: parent.modelData
                        }
                    }
                }
            }
        }
    }

    component CalculatorKey: Rectangle {
        id: calculatorKey
        property string key
        readonly property bool isOperator: ["+", "-", "×", "÷", "="].includes(key)
        readonly property bool waiting: root.engine.awaitingOperand && root.engine.pendingOperator === key
        objectName: "key_" + key
        radius: AppTheme.rowRadius
        color: key === "AC" ? AppTheme.error
             : waiting ? AppTheme.onAccent
             : isOperator ? AppTheme.brand
             : key === "←" ? AppTheme.border
             : AppTheme.sunken
        border.color: waiting ? AppTheme.brand : "transparent"
        Label {
            anchors.centerIn: parent
            text: calculatorKey.key === "←" ? "\ue14a" : calculatorKey.key
            font.family: calculatorKey.key === "←" ? AppTheme.iconFont : AppTheme.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: calculatorKey.key === "AC" || (calculatorKey.isOperator && !calculatorKey.waiting) ? AppTheme.onAccent
                 : calculatorKey.waiting ? AppTheme.brand : AppTheme.text
        }
        MouseArea { anchors.fill: parent; onClicked: root.engine.press(calculatorKey.key) }
    }
}
