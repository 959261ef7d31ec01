#pragma once
// Numbered frame autosave names for windows of which several can be open at
// once (engine inspectors, synchronised inspector panels): each gets the
// root and the smallest number no other window of that root holds, so each
// remembers its own frame and numbers are reused as windows go away.
// Main thread only.
#include <string>

class QWidget;

// Takes the root's next free number n and gives the window the name
// "root.n" (setFrameAutosaveName); answers what that answers.
bool setFrameAutosaveNameRoot(QWidget* window, const std::string& root);
// Gives the number of the window's current name back to its root when the
// root is known. The window keeps its name.
void unsetFrameAutosave(QWidget* window);
