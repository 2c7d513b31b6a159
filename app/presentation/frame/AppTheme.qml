pragma Singleton
import QtQuick

// The two looks of the application and the sizes every dialog, sheet and snackbar shares. The root frame sets
// `dark` from the theme service; screens read the colours here rather than writing their own.
QtObject {
    property bool dark: false

    readonly property string fontFamily: "Tajawal"
    readonly property string iconFont: "Material Icons"

    // Seeds: indigo 500 for the light look, indigo 400 for the dark one; dark surfaces are slate.
    readonly property color primary: dark ? "#818CF8" : "#6366F1"
    readonly property color primaryTint: dark ? "#312E81" : "#E0E7FF"
    readonly property color background: dark ? "#0F172A" : "#F8FAFC"
    readonly property color surface: dark ? "#1E293B" : "#FFFFFF"
    readonly property color card: dark ? "#1E293B" : "#FFFFFF"
    readonly property color text: dark ? "#F1F5F9" : "#0F172A"
    readonly property color mutedText: dark ? "#94A3B8" : "#64748B"
    readonly property color border: dark ? "#334155" : "#E2E8F0"
    readonly property color success: "#10B981"
    readonly property color error: "#E53935"
    readonly property color warning: "#FB8C00"
    readonly property color info: "#6366F1"
    readonly property color brand: "#6366F1"
    // The shadow of cards: black at 30 % in the dark look, 10 % in the light one.
    readonly property color shadow: dark ? Qt.rgba(0, 0, 0, 0.3) : Qt.rgba(0, 0, 0, 0.1)
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.45)
    // The ledgers' one reading (VaultLedger in C++ gives each row, balance and card its tone): what raises what a
    // customer or a supplier is owed or owes, and what lowers it.
    readonly property color ledgerRaises: dark ? "#F87171" : "#DC2626"
    readonly property color ledgerLowers: dark ? "#34D399" : "#059669"
    function ledgerTone(tone) { return tone === "raises" ? ledgerRaises : ledgerLowers }

    readonly property int cardRadius: 16
    readonly property int dialogRadius: 24
    readonly property int sheetRadius: 24
    readonly property int dialogMinWidth: 320
    readonly property int dialogMaxWidth: 480
    readonly property int dialogInsetH: 20
    readonly property int dialogInsetV: 24
    readonly property int sheetMaxWidth: 620
    readonly property int snackbarMaxWidth: 480
    // The gap between the items of a separated list.
    readonly property int listGap: 12
}
