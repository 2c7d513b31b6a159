import QtQuick
import Zelmora

// A plain screen for the pickers to stand over.
Rectangle {
    objectName: "backdrop"
    color: AppTheme.background
}
