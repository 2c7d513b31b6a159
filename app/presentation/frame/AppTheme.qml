pragma Singleton
import QtQuick

// The two looks of the application and the sizes every dialog, sheet and snackbar shares: the only place that names
// a colour. The root frame sets `dark` from the theme service and every screen reads the tokens of the current look
// here (`AppTheme.text`). A part that keeps a look of its own (a dialog keeps the one it opened in, a preview the one
// of the window it shows in) reads them from `AppTheme.look(itsDark)`.
Look {
    id: theme

    // Every colour token, each with its value in the dark look and in the light one.
    component Look: QtObject {
        property bool dark: false

        // Seeds: indigo 500 for the light look, indigo 400 for the dark one; dark surfaces are slate.
        readonly property color primary: dark ? "#818CF8" : "#6366F1"
        readonly property color primaryTint: dark ? "#312E81" : "#E0E7FF"
        // Surfaces, from the window's floor up: the floor, panels and side columns on it, cards and sheets, and the
        // sunken wells of fields, idle chips and tabs.
        readonly property color background: dark ? "#0F172A" : "#F8FAFC"
        readonly property color panel: dark ? "#1E293B" : "#F8FAFC"
        readonly property color surface: dark ? "#1E293B" : "#FFFFFF"
        readonly property color card: surface
        readonly property color sunken: dark ? "#0F172A" : "#F1F5F9"
        // Paper shown as printed: white in both looks.
        readonly property color paper: "#FFFFFF"
        readonly property color border: dark ? "#334155" : "#E2E8F0"
        // Text, from the strongest level down.
        readonly property color text: dark ? "#F1F5F9" : "#0F172A"
        readonly property color chipText: dark ? "#E2E8F0" : "#334155"
        readonly property color softText: dark ? "#CBD5E1" : "#475569"
        readonly property color mutedText: dark ? "#94A3B8" : "#64748B"
        readonly property color disabledText: dark ? "#475569" : "#CBD5E1"
        // Text and icons on a coloured fill (buttons, badges, banners).
        readonly property color onAccent: "#FFFFFF"

        // Status colours, the same in both looks; each has a wash (the floor of a notice), a tint (a stronger
        // floor), a border and a text colour that reads on its wash.
        readonly property color success: "#10B981"
        readonly property color successStrong: "#059669"
        readonly property color successWash: dark ? Qt.rgba(0.06, 0.73, 0.51, 0.15) : "#ECFDF5"
        readonly property color successTint: dark ? "#064E3B" : "#D1FAE5"
        readonly property color error: "#EF4444"
        readonly property color errorStrong: "#DC2626"
        readonly property color errorWash: dark ? "#450A0A" : "#FEF2F2"
        readonly property color errorTint: dark ? "#450A0A" : "#FEE2E2"
        readonly property color errorBorder: dark ? "#7F1D1D" : "#FECACA"
        readonly property color errorText: dark ? "#FCA5A5" : "#B91C1C"
        readonly property color warning: "#F59E0B"
        // Amber for what needs care: the owner's marks, irreversible steps, a sale being edited.
        readonly property color caution: "#D97706"
        readonly property color cautionWash: dark ? Qt.rgba(0.96, 0.62, 0.04, 0.14) : "#FFFBEB"
        readonly property color cautionTint: dark ? "#451A03" : "#FEF3C7"
        readonly property color cautionBorder: dark ? "#92400E" : "#FDE68A"
        readonly property color cautionText: dark ? "#FBBF24" : "#B45309"
        readonly property color info: "#3B82F6"
        readonly property color infoWash: dark ? "#172554" : "#EFF6FF"
        readonly property color infoBorder: dark ? "#1E3A8A" : "#BFDBFE"
        readonly property color infoText: dark ? "#BFDBFE" : "#1E40AF"
        readonly property color link: dark ? "#60A5FA" : "#2563EB"
        // A device or a connection that is live.
        readonly property color online: "#22C55E"
        readonly property color onlineText: dark ? "#4ADE80" : "#16A34A"

        // The accents of tiles, chips, badges and kinds (payment kinds, expense categories, report cards), the same
        // in both looks.
        readonly property color brand: "#6366F1"
        readonly property color brandDeep: "#4F46E5"
        readonly property color brandLight: "#818CF8"
        readonly property color orange: "#F97316"
        readonly property color orangeText: dark ? "#FDBA74" : "#C2410C"
        readonly property color sky: "#0EA5E9"
        readonly property color skyTint: dark ? "#0C4A6E" : "#E0F2FE"
        readonly property color skyText: dark ? "#7DD3FC" : "#0369A1"
        readonly property color teal: "#14B8A6"
        readonly property color violet: "#8B5CF6"
        readonly property color purple: "#A855F7"
        readonly property color pink: "#EC4899"
        readonly property color whatsApp: "#25D366"
        // Greys of what is archived, returned or has no kind, from the lightest; `idleTone` follows the look.
        readonly property color neutral: "#94A3B8"
        readonly property color neutralStrong: "#64748B"
        readonly property color neutralDeep: "#475569"
        readonly property color idleTone: dark ? "#334155" : "#64748B"
        // A middle grey that reads on both looks, for hairlines and idle fills at a low opacity.
        readonly property color mid: "#808080"
        // The brand's own washes, borders and inks (the update card, the splash, the about screen).
        readonly property color brandWash: dark ? "#293358" : "#EEF2FF"
        readonly property color brandBorder: dark ? "#4F46E5" : "#A5B4FC"
        readonly property color brandText: dark ? "#C7D2FE" : "#4338CA"
        readonly property color brandInk: dark ? "#FFFFFF" : "#1E1B4B"
        readonly property color brandOnDeep: "#E0E7FF"
        readonly property color themeToggle: dark ? "#FBBF24" : "#475569"

        // Gradients: the settings header, the vault's balance card, the sign-in screens' floor.
        readonly property color headerGradientStart: dark ? "#1E293B" : "#6366F1"
        readonly property color headerGradientEnd: dark ? "#334155" : "#4F46E5"
        readonly property color vaultGradientStart: dark ? "#312E81" : "#4F46E5"
        readonly property color vaultGradientEnd: dark ? "#1E1B4B" : "#7C3AED"
        readonly property color welcomeTop: dark ? "#0F172A" : "#EEF2FF"
        readonly property color welcomeMiddle: dark ? "#111827" : "#F8FAFC"
        readonly property color welcomeBottom: dark ? "#1E1B4B" : "#E0F2FE"
        // The floor of the sign-out screen.
        readonly property color alertBackground: dark ? "#0B1120" : "#FFF7F7"

        // Loading placeholders and their moving shine.
        readonly property color skeleton: dark ? "#1F2937" : "#D1D5DB"
        readonly property color skeletonShine: dark ? "#374151" : "#F3F4F6"
        // The shadow of cards: black at 30 % in the dark look, 10 % in the light one.
        readonly property color shadow: dark ? Qt.rgba(0, 0, 0, 0.3) : Qt.rgba(0, 0, 0, 0.1)
        readonly property color shadowFade: "#22000000"
        // What darkens the screen behind a dialog, a preview, a blocking progress.
        readonly property color scrim: Qt.rgba(0, 0, 0, 0.45)
        readonly property color scrimStrong: "#99000000"
        readonly property color veil: dark ? "#CC020617" : "#B30F172A"
        // Translucent floors over pictures and under the floating calculator.
        readonly property color glass: dark ? Qt.rgba(0, 0, 0, 0.5) : Qt.rgba(1, 1, 1, 0.5)
        readonly property color frost: dark ? Qt.rgba(0.12, 0.16, 0.23, 0.8) : Qt.rgba(1, 1, 1, 0.8)
        readonly property color camera: "#000000"

        // The ledgers' one reading (VaultLedger in C++ gives each row, balance and card its tone): what raises what a
        // customer or a supplier is owed or owes, and what lowers it.
        readonly property color ledgerRaises: dark ? "#F87171" : "#DC2626"
        readonly property color ledgerLowers: dark ? "#34D399" : "#059669"
        function ledgerTone(tone) { return tone === "raises" ? ledgerRaises : ledgerLowers }
    }

    readonly property Look lightLook: Look {}
    readonly property Look darkLook: Look { dark: true }
    function look(isDark) { return isDark ? darkLook : lightLook }

    readonly property string fontFamily: "Tajawal"
    readonly property string iconFont: "Material Icons"

    // Corner radii, from the smallest: badges and tags, small controls, icon tiles, buttons and fields, list rows,
    // cards, panels, large cards; dialogs and sheets have their own.
    readonly property int badgeRadius: 6
    readonly property int smallRadius: 8
    readonly property int tileRadius: 10
    readonly property int controlRadius: 12
    readonly property int rowRadius: 14
    readonly property int cardRadius: 16
    readonly property int panelRadius: 20
    readonly property int largeRadius: 24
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
