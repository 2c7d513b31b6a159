import QtQuick
import QtQuick.Controls.Material
import Zelmora

// A spinner while an export writes its file and the sharing returns; nobody can dismiss it.
AppDialog {
    preferredWidth: AppTheme.dialogMinWidth
    dismissible: false

    Item {
        width: parent.width
        height: 120
        BusyIndicator { objectName: "exportBusy"; anchors.centerIn: parent; running: true }
    }
}
