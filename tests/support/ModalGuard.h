#pragma once
// No unit test opens a real modal dialog. A dialog the application runs
// while no test answers it fails the running test and ends as cancelled;
// any modal window shown at all, through the application's runner or not,
// fails the test and is closed, so the binary ends instead of hanging.
// Installed once by the test main of every binary with a widget
// application; a test that expects a dialog answers it with ModalAnswers.
namespace testsupport {

void installModalGuards();

}  // namespace testsupport
