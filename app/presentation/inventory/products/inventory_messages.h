#pragma once

#include <QString>

#include "presentation/frame/navigator.h"

class Navigator;

// The inventory screens' feedback: a snackbar through the navigator when there is one (tests run without).
void showInventoryMessage(Navigator* navigator, const QString& title, const QString& message,
                          SnackbarRequest::Tone tone);
