import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// What the application is, its features, how to start and a guide per business area, the privacy policy, the
// maker's contacts and tutorials where the deployment configures them (SupportLinks), and the version. Links open
// in the system's browser.
Page {
    id: root

    signal closeRequested()

    function openLink(address) {
        if (!Qt.openUrlExternally(address))
            Navigator.showSnackbar("خطأ", "لا يمكن فتح الرابط", "error")
    }

    SettingsHubState { id: hub }

    background: Rectangle { color: AppTheme.background }

    header: ToolBar {
        Material.elevation: 0
        Material.background: AppTheme.panel
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c8"
            font.family: AppTheme.iconFont
            font.pixelSize: 22
            onClicked: root.closeRequested()
        }
        Label {
            anchors.centerIn: parent
            text: "عن التطبيق"
            font.bold: true
            font.pixelSize: 18
            color: AppTheme.text
        }
    }

    component GuideCard: Rectangle {
        id: guide
        property string icon
        property string title
        property string text
        property color accent
        width: parent.width
        height: guideRow.implicitHeight + 32
        radius: AppTheme.cardRadius
        color: AppTheme.card
        border.color: Qt.rgba(guide.accent.r, guide.accent.g, guide.accent.b, 0.4)
        RowLayout {
            id: guideRow
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                radius: AppTheme.tileRadius
                color: Qt.rgba(guide.accent.r, guide.accent.g, guide.accent.b, 0.12)
                MaterialIcon { anchors.centerIn: parent; icon: guide.icon; size: 22; color: guide.accent }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label { Layout.fillWidth: true; text: guide.title; font.bold: true; font.pixelSize: 16; color: AppTheme.text; wrapMode: Text.Wrap }
                Label { Layout.fillWidth: true; text: guide.text; font.pixelSize: 13; lineHeight: 1.5; color: AppTheme.mutedText; wrapMode: Text.Wrap }
            }
        }
    }

    component SectionTitle: Label {
        topPadding: 10
        font.bold: true
        font.pixelSize: 14
        color: AppTheme.mutedText
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 50
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            y: 10
            width: Math.min(root.width - 40, 800)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            RowLayout {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                Rectangle {
                    Layout.preferredWidth: 81
                    Layout.preferredHeight: 81
                    radius: AppTheme.panelRadius
                    color: AppTheme.card
                    border.color: AppTheme.border
                    Image { anchors.centerIn: parent; width: 65; height: 65; source: "qrc:/Zelmora/assets/images/logo.png"; fillMode: Image.PreserveAspectFit }
                }
                Column {
                    Label { text: "Zelmora Pro"; font.pixelSize: 28; font.weight: Font.Black; font.letterSpacing: 1; color: AppTheme.text }
                    Label { text: "زيلمورا برو"; font.pixelSize: 18; font.bold: true; color: AppTheme.primary }
                }
            }

            Rectangle {
                width: parent.width
                height: whatIs.implicitHeight + 32
                radius: AppTheme.cardRadius
                color: AppTheme.card
                Column {
                    id: whatIs
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    RowLayout {
                        spacing: 8
                        MaterialIcon { icon: "\ue88e"; size: 22; color: AppTheme.primary }
                        Label { text: "ما هو زيلمورا برو؟"; font.bold: true; font.pixelSize: 16; color: AppTheme.text }
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        lineHeight: 1.6
                        text: "زيلمورا هو رفيقك الذكي لإدارة تجارتك بسهولة واحترافية. صُمم التطبيق ليكون بسيطاً وقوياً في آن واحد، ليلبي احتياجات أصحاب الأنشطة التجارية الصغيرة والمتوسطة."
                        font.pixelSize: 14
                        color: AppTheme.mutedText
                    }
                }
            }

            SettingsCard {
                title: "مميزات التطبيق"
                Repeater {
                    model: [
                        { icon: "\ue8b0", text: "إصدار فواتير احترافية" },
                        { icon: "\ue6c4", text: "إحصائيات وتقارير دقيقة" },
                        { icon: "\ue2bf", text: "مزامنة سحابية فورية" }
                    ]
                    delegate: RowLayout {
                        required property var modelData
                        x: 16
                        width: parent.width - 32
                        height: 48
                        spacing: 12
                        MaterialIcon { icon: modelData.icon; size: 22; color: AppTheme.primary }
                        Label { Layout.fillWidth: true; text: modelData.text; font.pixelSize: 14; color: AppTheme.text }
                    }
                }
            }

            SettingsCard {
                title: "طريقة الاستخدام"
                Repeater {
                    model: [
                        "قم بإضافة منتجاتك وتصنيفاتها من صفحة المخزن.",
                        "ابدأ عمليات البيع بإضافة المنتجات يدوياً أو البحث عنها.",
                        "تابع تقاريرك المالية وحركة المخزن من لوحة التحكم.",
                        "بياناتك آمنة ومزامنة تلقائياً مع السحابة."
                    ]
                    delegate: Item {
                        required property string modelData
                        required property int index
                        width: parent.width
                        height: step.implicitHeight + 24
                        RowLayout {
                            id: step
                            x: 16
                            y: 12
                            width: parent.width - 32
                            spacing: 12
                            Rectangle {
                                Layout.preferredWidth: 28
                                Layout.preferredHeight: 28
                                radius: AppTheme.smallRadius
                                color: AppTheme.primaryTint
                                Label { anchors.centerIn: parent; text: index + 1; font.bold: true; color: AppTheme.primary }
                            }
                            Label { Layout.fillWidth: true; text: modelData; font.pixelSize: 14; lineHeight: 1.5; color: AppTheme.text; wrapMode: Text.Wrap }
                        }
                        Rectangle { visible: index < 3; anchors.bottom: parent.bottom; x: 16; width: parent.width - 32; height: 1; color: AppTheme.border }
                    }
                }
            }
            Button {
                objectName: "tutorialButton"
                visible: hub.tutorialsUrl.length > 0
                width: parent.width
                height: 52
                highlighted: true
                Material.accent: AppTheme.error
                font.bold: true
                text: "مشاهدة شروحات الفيديو على يوتيوب"
                onClicked: hub.openTutorials()
            }

            SectionTitle { text: "دليل المستخدم التفصيلي" }
            GuideCard { icon: "\ue8cc"; accent: AppTheme.info; title: "نظام المبيعات ونقاط البيع"; text: "يتيح لك النظام إضافة المنتجات للسلة بسرعة عبر البحث أو الباركود. يمكنك إصدار فواتير فورية، وحفظ عروض أسعار للعملاء للرجوع إليها لاحقاً." }
            GuideCard { icon: "\ue558"; accent: AppTheme.orange; title: "إدارة المشتريات والموردين"; text: "سجل مشترياتك من الموردين لزيادة المخزون تلقائياً. يتيح لك النظام متابعة ديون الموردين بدقة ومعرفة رصيد كل مورد في أي لحظة." }
            GuideCard { icon: "\ue870"; accent: AppTheme.success; title: "مرونة طرق الدفع"; text: "يدعم التطبيق الدفع (نقداً) الذي يضاف للخزينة مباشرة، أو (آجلاً) الذي يضاف لمديونية العميل، أو (جزئياً) الذي يجمع بينهما." }
            GuideCard { icon: "\ue042"; accent: AppTheme.error; title: "نظام المرتجعات المتقدم"; text: "يمكنك إرجاع فاتورة بالكامل لاسترداد الكميات والمبالغ، أو إجراء (مرتجع جزئي) لأصناف محددة داخل الفاتورة مع تحديث الأرصدة فوراً." }
            GuideCard { icon: "\ue1a1"; accent: AppTheme.violet; title: "المخزون والتحكم في الكميات"; text: "يتم خصم الكميات من المخزن عند البيع وإضافتها عند الشراء. ينبهك التطبيق عند نفاد الكمية، ويدعم البحث السريع بالباركود." }
            GuideCard { icon: "\ue850"; accent: AppTheme.teal; title: "الخزينة وحسابات الأرصدة"; text: "خزينة ذكية تسجل كل حركة مالية داخل التطبيق. يمكنك تسجيل المصاريف والإيرادات الأخرى ومتابعة صافي الربح والسيولة المتوفرة." }
            GuideCard { icon: "\ue2bf"; accent: AppTheme.info; title: "المزامنة والأمان السحابي"; text: "بياناتك في أمان تام مع ميزة المزامنة السحابية التلقائية. يمكنك الوصول لبياناتك من أي جهاز بمجرد تسجيل الدخول لحسابك." }

            SettingsCard {
                SettingsTile {
                    objectName: "privacyPolicyTile"
                    glyph: "\ue8e8"
                    title: "سياسة الخصوصية الأمان"
                    subtitle: "كيف نحمي بياناتك التجارية"
                    onClicked: Navigator.showDialog("PrivacyPolicyDialog")
                }
            }

            Rectangle {
                width: parent.width
                height: contact.implicitHeight + 32
                radius: AppTheme.cardRadius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.brandWash }
                    GradientStop { position: 1; color: AppTheme.primaryTint }
                }
                Column {
                    id: contact
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    RowLayout {
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 50
                            Layout.preferredHeight: 50
                            radius: AppTheme.controlRadius
                            color: AppTheme.primary
                            MaterialIcon { anchors.centerIn: parent; icon: "\ue0af"; size: 26; color: AppTheme.onAccent }
                        }
                        Column {
                            Label { text: "فريق زيلمورا"; font.bold: true; font.pixelSize: 16; color: AppTheme.text }
                            Label { text: "حلول برمجية للأعمال"; font.pixelSize: 12; color: AppTheme.mutedText }
                        }
                    }
                    RowLayout {
                        width: parent.width
                        Button {
                            objectName: "whatsAppButton"
                            visible: hub.supportChatUrl.length > 0
                            Layout.fillWidth: true
                            flat: true
                            text: "واتساب"
                            Material.foreground: AppTheme.online
                            onClicked: root.openLink(hub.supportChatUrl)
                        }
                        Button {
                            objectName: "facebookButton"
                            visible: hub.socialPageUrl.length > 0
                            Layout.fillWidth: true
                            flat: true
                            text: "فيسبوك"
                            Material.foreground: AppTheme.info
                            onClicked: root.openLink(hub.socialPageUrl)
                        }
                    }
                }
            }

            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "الإصدار 1.0.11"
                font.pixelSize: 12
                color: AppTheme.mutedText
            }
        }
    }
}
