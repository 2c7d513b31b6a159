import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The introduction of the first run: four pages, paged by swipe, by "التالي" or to the last by "تخطي"; the last
// page's button ends the first run and the root view moves on to the login screen.
Rectangle {
    id: root
    color: AppTheme.background

    OnboardingViewState { id: form }

    readonly property color accent: form.currentColor

    function tint(colour, alpha) { return Qt.rgba(colour.r, colour.g, colour.b, alpha) }

    Rectangle {
        width: root.width * 0.7
        height: width
        radius: width / 2
        x: -width * 0.35
        y: -width * 0.45
        color: root.tint(root.accent, AppTheme.dark ? 0.14 : 0.1)
        Behavior on color { ColorAnimation { duration: 600 } }
    }
    Rectangle {
        width: root.width * 0.55
        height: width
        radius: width / 2
        x: root.width - width * 0.6
        y: root.height - width * 0.55
        color: root.tint(root.accent, AppTheme.dark ? 0.12 : 0.08)
        Behavior on color { ColorAnimation { duration: 600 } }
    }

    RowLayout {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        height: 44

        Rectangle {
            implicitWidth: brand.implicitWidth + 24
            implicitHeight: 40
            radius: AppTheme.panelRadius
            color: root.accent
            Behavior on color { ColorAnimation { duration: 600 } }
            RowLayout {
                id: brand
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { icon: "\ueb9b"; size: 20; color: AppTheme.onAccent }
                Label { text: "Zelmora Pro"; font.bold: true; font.pixelSize: 15; color: AppTheme.onAccent }
            }
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "skipButton"
            visible: !form.isLastPage
            text: "تخطي"
            flat: true
            font.pixelSize: 15
            font.bold: true
            Material.foreground: AppTheme.mutedText
            onClicked: {
                pages.highlightMoveDuration = 500
                form.skip()
            }
        }
    }

    ListView {
        id: pages
        objectName: "pages"
        anchors.top: topBar.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottomMargin: 16
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 400
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: form.pages
        currentIndex: form.currentPage
        onCurrentIndexChanged: form.currentPage = currentIndex
        onMovementStarted: highlightMoveDuration = 400

        delegate: Item {
            id: page
            required property var modelData
            required property int index
            width: pages.width
            height: pages.height

            Flickable {
                anchors.fill: parent
                contentHeight: Math.max(body.implicitHeight + 32, height)
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                ColumnLayout {
                    id: body
                    width: Math.min(440, parent.width - 48)
                    x: (parent.width - width) / 2
                    y: Math.max(16, (parent.height - implicitHeight) / 2)
                    spacing: 16

                    Rectangle {
                        id: badge
                        objectName: "pageIcon"
                        Layout.alignment: Qt.AlignHCenter
                        width: 150
                        height: 150
                        radius: 75
                        color: root.tint(page.modelData.color, AppTheme.dark ? 0.2 : 0.12)
                        opacity: 0
                        scale: 0.85
                        Component.onCompleted: { opacity = 1; scale = 1 }
                        Behavior on opacity { NumberAnimation { duration: 600 } }
                        Behavior on scale { NumberAnimation { duration: 600 } }
                        MaterialIcon {
                            anchors.centerIn: parent
                            icon: page.modelData.isLoginMethods ? "\ue86c" : page.modelData.icon
                            size: 80
                            color: page.modelData.color
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: page.modelData.title
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 28
                        font.weight: Font.ExtraBold
                        color: AppTheme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: page.modelData.isLoginMethods ? "اختر الطريقة الأنسب لك للدخول في ثوانٍ معدودة:"
                                                            : page.modelData.description
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 16
                        lineHeight: 1.4
                        color: AppTheme.mutedText
                    }
                    Repeater {
                        model: page.modelData.isLoginMethods ? methods : []
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: method.implicitHeight + 28
                            radius: 18
                            color: AppTheme.card
                            border.color: root.tint(modelData.color, 0.35)

                            RowLayout {
                                id: method
                                anchors.fill: parent
                                anchors.margins: 14
                                spacing: 12
                                Rectangle {
                                    width: 48
                                    height: 48
                                    radius: AppTheme.largeRadius
                                    color: root.tint(modelData.color, AppTheme.dark ? 0.22 : 0.12)
                                    Image {
                                        anchors.centerIn: parent
                                        width: 26
                                        height: 26
                                        visible: modelData.image.length > 0
                                        source: modelData.image
                                        sourceSize: Qt.size(52, 52)
                                    }
                                    MaterialIcon {
                                        anchors.centerIn: parent
                                        visible: modelData.image.length === 0
                                        icon: modelData.icon
                                        size: 26
                                        color: modelData.color
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 4
                                    RowLayout {
                                        spacing: 8
                                        Label {
                                            text: modelData.title
                                            font.bold: true
                                            font.pixelSize: 15
                                            color: AppTheme.text
                                        }
                                        Rectangle {
                                            implicitWidth: badgeText.implicitWidth + 14
                                            implicitHeight: badgeText.implicitHeight + 6
                                            radius: height / 2
                                            color: root.tint(modelData.color, 0.15)
                                            Label {
                                                id: badgeText
                                                anchors.centerIn: parent
                                                text: modelData.badge
                                                font.pixelSize: 11
                                                font.bold: true
                                                color: modelData.color
                                            }
                                        }
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.description
                                        elide: Text.ElideRight
                                        font.pixelSize: 13
                                        color: AppTheme.mutedText
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    readonly property var methods: [
        {title: "البريد الإلكتروني مع كلمة المرور", badge: "من أي جهاز",
         description: "ادخل ببريدك الإلكتروني أو رقم هاتفك وكلمة المرور.", image: "", icon: "\ue897", color: AppTheme.brand},
    ]

    ColumnLayout {
        id: footer
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 32
        width: Math.min(440, root.width - 48)
        spacing: 22

        Row {
            objectName: "indicator"
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Repeater {
                model: form.pages.length
                delegate: Rectangle {
                    required property int index
                    readonly property bool current: index === form.currentPage
                    width: current ? 28 : 8
                    height: 8
                    radius: 4
                    color: current ? root.accent : root.tint(AppTheme.mutedText, 0.35)
                    Behavior on width { NumberAnimation { duration: 300 } }
                    Behavior on color { ColorAnimation { duration: 300 } }
                }
            }
        }
        BusyButton {
            id: next
            objectName: "nextButton"
            Layout.fillWidth: true
            text: form.isLastPage ? "ابدأ الآن 🚀" : "التالي"
            fill: root.accent
            onClicked: {
                pages.highlightMoveDuration = 400
                form.next()
            }
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Label { text: next.text; font: next.font; color: AppTheme.onAccent }
                MaterialIcon { icon: form.isLastPage ? "\ue5c4" : "\ue5e0"; size: 22; color: AppTheme.onAccent }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
