#pragma once

#include <QFont>
#include <QString>

// The face every window is drawn in. The windows' pixel sizes were laid out
// for 8-point "MS Shell Dlg"; where that face is missing, the first
// installed of its metric-compatible stand-ins takes its place, so texts keep
// the widths the sizes were made for (the desktop's general fallback face is
// wider and cuts them short).

// The family: "MS Shell Dlg", "Tahoma", "Liberation Sans" or "Arial",
// whichever is installed first; empty when none is. Looked up once: the
// font system's look-up is slow.
QString DialogFaceFamily();

// That family at 8 points, sans-serif when none is installed.
QFont DialogFont();

// Makes DialogFont() the application's font, so every window and dialog
// takes it. Called once at start, before the first window is made.
void UseDialogFaceForEveryWindow();
