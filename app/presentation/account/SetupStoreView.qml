import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// A new store owner's last step before the first use: the owner's name, the shop's name and its WhatsApp number. The
// root view puts the main view in its place once the profile holds the shop's name and number.
Rectangle {
    id: root
    color: AppTheme.background

    SetupStoreViewState { id: form }

    component FieldLabel: Label {
        Layout.fillWidth: true
        Layout.topMargin: 6
        font.pixelSize: 14
        font.bold: true
        color: AppTheme.text
        wrapMode: Text.Wrap
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(card.height + 64, height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            width: Math.min(440, scroller.width - 48)
            height: content.implicitHeight + 56
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.height - height) / 2)
            radius: AppTheme.largeRadius
            color: AppTheme.card
            border.color: AppTheme.border

            ColumnLayout {
                id: content
                x: 28
                y: 28
                width: parent.width - 56
                spacing: 8

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: badge.implicitWidth + 28
                    implicitHeight: badge.implicitHeight + 12
                    radius: height / 2
                    color: Qt.alpha(AppTheme.success, AppTheme.dark ? 0.2 : 0.12)
                    RowLayout {
                        id: badge
                        anchors.centerIn: parent
                        spacing: 6
                        MaterialIcon { icon: "\ue7fe"; size: 18; color: AppTheme.success }
                        Label {
                            text: "مستخدم جديد في زيلمورا برو"
                            font.pixelSize: 13
                            font.bold: true
                            color: AppTheme.success
                        }
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 10
                    width: 88
                    height: 88
                    radius: 44
                    color: Qt.alpha(AppTheme.brand, AppTheme.dark ? 0.22 : 0.12)
                    MaterialIcon { anchors.centerIn: parent; icon: "\uea12"; size: 48; color: AppTheme.primary }
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    text: "إعداد متجرك الجديد 🏪"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    color: AppTheme.text
                }
                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                    text: "مرحباً بك في Zelmora Pro! يرجى إدخال بيانات متجرك لتخصيص حسابك والفواتير والبدء فوراً."
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    lineHeight: 1.3
                    color: AppTheme.mutedText
                }
                FieldLabel { text: "اسم التاجر / المالك *" }
                FormField {
                    objectName: "fullNameField"
                    Layout.fillWidth: true
                    icon: "\ue7fd"
                    placeholder: "مثال: محمد أحمد"
                    text: form.fullName
                    onEdited: form.fullName = text
                }
                FieldLabel { text: "اسم المتجر أو النشاط التجاري *" }
                FormField {
                    objectName: "shopNameField"
                    Layout.fillWidth: true
                    icon: "\ue8d1"
                    placeholder: "مثال: متجر السعادة للملابس"
                    text: form.shopName
                    onEdited: form.shopName = text
                }
                FieldLabel { text: "رقم هاتف الواتساب للمتجر * (للتواصل وطباعة الفواتير)" }
                FormField {
                    objectName: "phoneField"
                    Layout.fillWidth: true
                    icon: "\uea9c"
                    iconColor: AppTheme.whatsApp
                    placeholder: "مثال: 01012345678"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: form.phone
                    onEdited: form.phone = text
                }
                BusyButton {
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    text: "بدء إدارة المتجر 🚀"
                    busy: form.isLoading
                    onClicked: form.submit()
                }
                Button {
                    id: signOut
                    objectName: "signOutButton"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: "تسجيل الخروج أو استخدام حساب آخر"
                    font.pixelSize: 14
                    Material.foreground: AppTheme.mutedText
                    onClicked: form.signOut()
                    contentItem: RowLayout {
                        spacing: 6
                        MaterialIcon { icon: "\ue9ba"; size: 20; color: AppTheme.mutedText }
                        Label { text: signOut.text; font: signOut.font; color: AppTheme.mutedText }
                    }
                }
            }
        }
    }
}
