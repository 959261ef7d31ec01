#pragma once
// The crash panel and the modal-loop helper the crash report needs, kept apart
// so the reporting code itself stays free of widgets.
#include <string>

// Runs the alert: the title, the body as its message, `button` as the default
// button and "Exit" as the alternate one. Answers false when "Exit" was chosen.
// Only on the thread of a QApplication.
bool HVRunCrashPanel(const std::string& title, const std::string& body, const std::string& button);

// Whether a panel can be shown here: a widget application exists and this is
// its thread.
bool HVCanShowCrashPanel();

// Ends the application's modal loop, if one runs (the active modal widget is
// rejected or closed).
void HVAbortModal();
