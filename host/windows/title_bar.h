#pragma once

#include <windows.h>

// Gives the window a dark or light title bar after the user's app mode in the Windows settings; without that
// setting the title bar is left alone.
void applyTitleBarTheme(HWND window);
