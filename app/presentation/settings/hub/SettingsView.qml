import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The settings tab: the store card, the video tutorials, the sections the account may see and logout. It holds
// nothing of its own; every section follows the account and the services as they change.
Rectangle {
    id: root

    color: AppTheme.background

    SettingsHubState { id: hub }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            y: 16
            width: Math.min(root.width - 32, 800)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            ItemDelegate {
                id: companyCard
                objectName: "companyCard"
                width: parent.width
                padding: 16
                background: Rectangle {
                    radius: AppTheme.cardRadius
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.headerGradientStart }
                        GradientStop { position: 1; color: AppTheme.headerGradientEnd }
                    }
                }
                onClicked: hub.open("CompanySettingsView", "بيانات الشركة")
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 50
                        Layout.preferredHeight: 50
                        radius: AppTheme.controlRadius
                        color: Qt.alpha(AppTheme.onAccent, 0.18)
                        clip: true
                        Image {
                            id: logo
                            anchors.fill: parent
                            visible: hub.logoUrl.length > 0 && status === Image.Ready
                            source: hub.logoUrl
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            cache: true
                        }
                        MaterialIcon {
                            anchors.centerIn: parent
                            visible: !logo.visible
                            icon: "\ue0af"
                            size: 26
                            color: AppTheme.onAccent
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "بيانات الشركة"; font.pixelSize: 12; color: Qt.alpha(AppTheme.onAccent, 0.8); Layout.fillWidth: true; elide: Text.ElideRight }
                        Label { objectName: "shopName"; text: hub.shopName; font.bold: true; font.pixelSize: 17; color: AppTheme.onAccent; Layout.fillWidth: true; elide: Text.ElideRight }
                        Label { objectName: "shopPhone"; horizontalAlignment: Text.AlignLeft; visible: text.length > 0; text: hub.shopPhone; font.pixelSize: 12; color: Qt.alpha(AppTheme.onAccent, 0.85); Layout.fillWidth: true; elide: Text.ElideRight }
                        Label { objectName: "accountIdentifier"; horizontalAlignment: Text.AlignLeft; text: hub.accountIdentifier; font.pixelSize: 12; color: Qt.alpha(AppTheme.onAccent, 0.85); Layout.fillWidth: true; elide: Text.ElideRight }
                    }
                    MaterialIcon { icon: "\ue5cb"; size: 22; color: AppTheme.onAccent }
                }
            }

            ItemDelegate {
                objectName: "tutorialCard"
                visible: hub.tutorialsUrl.length > 0
                width: parent.width
                padding: 14
                background: Rectangle {
                    radius: AppTheme.cardRadius
                    color: AppTheme.card
                    border.color: AppTheme.errorBorder
                }
                onClicked: hub.openTutorials()
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        radius: AppTheme.controlRadius
                        color: AppTheme.error
                        MaterialIcon { anchors.centerIn: parent; icon: "\ue037"; size: 30; color: AppTheme.onAccent }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            spacing: 8
                            Label { text: "شروحات التطبيق بالفيديو"; font.bold: true; font.pixelSize: 15; color: AppTheme.text }
                            Rectangle {
                                implicitWidth: badge.implicitWidth + 12
                                implicitHeight: badge.implicitHeight + 4
                                radius: AppTheme.badgeRadius
                                color: AppTheme.error
                                Label { id: badge; anchors.centerIn: parent; text: "YouTube"; font.pixelSize: 10; font.bold: true; color: AppTheme.onAccent }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: "قائمة تشغيل شاملة لشرح كيفية استخدام كافة المميزات بسهولة"
                            font.pixelSize: 12
                            color: AppTheme.mutedText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Rectangle {
                        implicitWidth: watch.implicitWidth + 24
                        implicitHeight: watch.implicitHeight + 10
                        radius: height / 2
                        color: AppTheme.errorTint
                        Label { id: watch; anchors.centerIn: parent; text: "مشاهدة"; font.bold: true; font.pixelSize: 12; color: AppTheme.error }
                    }
                }
            }

            SettingsCard {
                objectName: "businessSection"
                visible: hub.showsBusinessSection
                title: "العمل والماليات"
                SettingsTile {
                    objectName: "staffTile"
                    visible: hub.showsStaffTile
                    glyph: "\ue7fb"
                    title: "إدارة الموظفين"
                    subtitle: "إضافة وتعديل صلاحيات الموظفين للمتجر"
                    onClicked: hub.open("StaffManagementView", title)
                }
                SettingsTile {
                    objectName: "devicesTile"
                    glyph: "\ue32c"
                    title: "إدارة الأجهزة"
                    subtitle: "استعراض الأجهزة المسجلة وإزالة الأجهزة الزائدة"
                    onClicked: hub.open("DeviceManagementView", title)
                }
                SettingsTile {
                    objectName: "categoriesTile"
                    glyph: "\ue53b"
                    title: "إدارة التصنيفات"
                    subtitle: "تعديل وحذف تصنيفات المنتجات والمصروفات"
                    onClicked: hub.open("CategoryManagementView", title)
                }
                SettingsTile {
                    objectName: "currencyTile"
                    glyph: "\ue263"
                    title: "العملة"
                    subtitle: "تغيير عملة المتجر"
                    trailing: Label {
                        objectName: "currencyText"
                        text: hub.currencyText
                        font.bold: true
                        font.pixelSize: 14
                        color: AppTheme.link
                    }
                    onClicked: Navigator.showBottomSheet("CurrencyPickerSheet", { hub: hub })
                }
            }

            SettingsCard {
                objectName: "displaySection"
                title: "تفضيلات العرض والمخزون"
                SettingsTile {
                    objectName: "displayTile"
                    glyph: "\ue32c"
                    title: "إعدادات العرض ونقاط البيع"
                    subtitle: "الوضع الليلي، الطباعة، تنبيهات المخزون والبيع بالسالب"
                    onClicked: hub.open("DisplayPreferencesView", title)
                }
            }

            SettingsCard {
                objectName: "backupSection"
                visible: hub.showsBackupSection
                title: "النسخ الاحتياطي والبيانات"
                SettingsTile {
                    objectName: "backupTile"
                    glyph: "\ue2c0"
                    iconColor: AppTheme.sky
                    title: "النسخ الاحتياطي والاستعادة"
                    subtitle: "إدارة النسخ الاحتياطي ومزامنة السحابة وتصدير واستيراد البيانات"
                    onClicked: hub.open("BackupSettingsView", title)
                }
                SettingsTile {
                    objectName: "privacyTile"
                    glyph: "\ue8e8"
                    title: "الأمان والخصوصية"
                    subtitle: "تصفير البيانات ووضع الخصوصية"
                    onClicked: hub.open("SecurityPrivacyView", title)
                }
            }

            SettingsCard {
                objectName: "applicationSection"
                title: "معلومات وتحديثات التطبيق"
                SettingsTile {
                    objectName: "updateTile"
                    glyph: "\ue863"
                    title: "التحقق من وجود تحديثات"
                    subtitle: hub.updateSubtitle
                    trailing: Row {
                        spacing: 8
                        BusyIndicator {
                            objectName: "updateSpinner"
                            visible: hub.updateChecking
                            running: visible
                            width: 16
                            height: 16
                            padding: 0
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Rectangle {
                            objectName: "updateBadge"
                            visible: hub.showsUpdateBadge
                            width: updateLabel.implicitWidth + 12
                            height: updateLabel.implicitHeight + 4
                            radius: AppTheme.badgeRadius
                            color: AppTheme.primary
                            anchors.verticalCenter: parent.verticalCenter
                            Label { id: updateLabel; anchors.centerIn: parent; text: "تحديث متاح"; font.pixelSize: 10; font.bold: true; color: AppTheme.onAccent }
                        }
                        MaterialIcon { icon: "\ue5cb"; size: 20; color: AppTheme.mutedText; anchors.verticalCenter: parent.verticalCenter }
                    }
                    onClicked: hub.checkForUpdates()
                }
                SettingsTile {
                    objectName: "aboutTile"
                    glyph: "\ue88e"
                    title: "عن التطبيق"
                    subtitle: "معلومات عن الإصدار والمميزات والتواصل"
                    onClicked: hub.open("AboutAppView", title)
                }
            }

            SettingsCard {
                objectName: "logoutSection"
                SettingsTile {
                    id: logoutTile
                    objectName: "logoutTile"
                    glyph: "\ue9ba"
                    titleColor: AppTheme.error
                    title: "تسجيل الخروج"
                    subtitle: "الخروج الآمن من الحساب"
                    onClicked: LogoutConfirmation.show(logoutTile)
                }
            }
        }
    }
}
