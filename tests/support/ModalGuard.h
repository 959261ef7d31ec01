#pragma once
// No unit test opens a real modal dialog: the file manager's alerts fail
// the running test instead of showing a message box, and a modal dialog
// that stays up unanswered fails the test and is closed, so the binary
// ends instead of hanging. Installed once by the test main of every binary
// with a widget application; a test that expects an alert installs its own
// presenter and puts back the one it replaced.
namespace testsupport {

void installModalGuards();

}  // namespace testsupport
