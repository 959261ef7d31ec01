#pragma once
// Frame autosave names of top-level windows: a window with a name keeps its
// frame in the user defaults under "NSWindow Frame <name>" (the text
// "x y width height", Qt's screen coordinates), takes it from there when the
// name is given, and stores it again whenever it moves, is resized or is
// hidden. No two live windows share a name. Main thread only.
#include <string>

class QWidget;

// False, changing nothing, when another window already uses the name. An
// empty name takes the window's name away (its stored frame stays).
bool setFrameAutosaveName(QWidget* window, const std::string& name);
// The window's name; empty without one.
std::string frameAutosaveName(const QWidget* window);
// The user-defaults key of a name's frame.
std::string frameAutosaveKey(const std::string& name);

// The window's frame in that text form, and the frame taken from such a
// text; false, changing nothing, for text of another form or a size out of
// range.
std::string stringWithSavedFrame(const QWidget* window);
bool setFrameFromString(QWidget* window, const std::string& frame);
