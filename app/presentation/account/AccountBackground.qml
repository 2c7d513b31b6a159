import QtQuick
import Zelmora

// The backdrop of the sign-in screens: a soft diagonal gradient in the light or the dark look.
Rectangle {
    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: AppTheme.dark ? "#0F172A" : "#EEF2FF" }
        GradientStop { position: 0.55; color: AppTheme.dark ? "#111827" : "#F8FAFC" }
        GradientStop { position: 1; color: AppTheme.dark ? "#1E1B4B" : "#E0F2FE" }
    }
}
