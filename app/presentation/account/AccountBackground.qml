import QtQuick
import Zelmora

// The backdrop of the sign-in screens: a soft diagonal gradient in the light or the dark look.
Rectangle {
    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: AppTheme.welcomeTop }
        GradientStop { position: 0.55; color: AppTheme.welcomeMiddle }
        GradientStop { position: 1; color: AppTheme.welcomeBottom }
    }
}
