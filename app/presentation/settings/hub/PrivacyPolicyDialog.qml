import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelmora

// The privacy policy: a fixed header, the text scrolling under it, and "حسناً، فهمت" always in view.
AppDialog {
    id: root

    maxCardWidth: 500
    preferredWidth: 500
    maxCardHeight: Math.min(600, height - 2 * AppTheme.dialogInsetV)

    readonly property string policy: "مرحباً بك في زيلمورا برو. نحن نولي أهمية قصوى لخصوصية بياناتك وحمايتها بأعلى معايير الأمان المتاحة.\n\n"
        + "1. مزامنة وتخزين البيانات السحابي:\n"
        + "تُحفظ بيانات نشاطك التجاري من مبيعات ومنتجات وعملاء بأمان على الخوادم السحابية للخدمة حتى تبقى أجهزتك متزامنة دائماً، ولا تُشارك مع أي طرف خارجي، ولا يطّلع عليها أحد سواك.\n\n"
        + "2. بيانات الحساب وكلمات المرور:\n"
        + "لا تُحفظ كلمات المرور نصاً صريحاً أبداً، بل تُخزّن بصيغة مشفرة باتجاه واحد لا يمكن لأحد استرجاعها، بمن فيهم مديرو النظام، ويُحفظ بريدك الإلكتروني منفصلاً عنها.\n\n"
        + "3. صلاحيات التطبيق (الأذونات):\n"
        + "تُستخدم الكاميرا لمسح الباركود فقط، ويُستخدم التخزين لإنشاء الإيصالات والفواتير وحفظها بصيغة PDF، وذلك لخدمة ميزات التطبيق وحدها ودون أي تتبع.\n\n"
        + "4. المصادقة البيومترية والموثوقية:\n"
        + "يحمي قفل الشاشة بالبصمة بيانات عملك عندما يُترك الجهاز دون رقابة، وتُعالج بيانات البصمة داخل عتاد الأمان في جهازك فقط ولا تُرسل إلى الخوادم مطلقاً.\n\n"
        + "إن استخدامك لتطبيق زيلمورا برو يعني موافقتك الكاملة على سياسة الخصوصية هذه."

    Item {
        width: parent.width
        height: Math.min(layout.implicitHeight + 40, root.maxCardHeight)

        ColumnLayout {
            id: layout
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                MaterialIcon { icon: "\ue32a"; size: 28; color: AppTheme.link }
                Label {
                    Layout.fillWidth: true
                    text: "سياسة الخصوصية"
                    font.bold: true
                    font.pixelSize: 19
                }
                ToolButton {
                    objectName: "closeButton"
                    text: "\ue5cd"
                    font.family: AppTheme.iconFont
                    font.pixelSize: 22
                    onClicked: Navigator.closeTopRoute()
                }
            }
            ScrollView {
                objectName: "policyScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: policyText.implicitHeight
                clip: true
                contentWidth: availableWidth
                Label {
                    id: policyText
                    width: parent.width
                    text: root.policy
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    lineHeight: 1.3
                }
            }
            Button {
                objectName: "okButton"
                Layout.fillWidth: true
                text: "حسناً، فهمت"
                font.bold: true
                highlighted: true
                Material.accent: AppTheme.brand
                onClicked: Navigator.closeTopRoute()
            }
        }
    }
}
