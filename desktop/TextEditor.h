#pragma once
// The simple text editor that opens files when no other editor is chosen.

#include <QString>

// The full path of the first of these found along PATH, in this order:
// gnome-text-editor, gedit, kate, kwrite, mousepad, xed, pluma, featherpad,
// leafpad. Empty when none is there; then nothing is started.
QString FindSimpleTextEditor();
