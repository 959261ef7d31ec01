#pragma once
// The acceptance suite drives the real Orvella3 executable on a private X
// server (Xvfb with openbox) with real input: every key and mouse event goes
// through XTest (xdotool without --window), as a user's would. Results are
// read back from saved files, window titles and geometry, and screenshots.
//
// Writing a check:
//   TEST(MyAreaAcceptance, SomethingAUserDoes) {
//     AcceptanceApp app;
//     const QString tiff = app.writeTestTiff("a.tif", 300, 200);
//     ASSERT_TRUE(app.start({tiff}));                  // launched, panel closed
//     const WId doc = app.waitForWindow("^a\\.tif$");    // by title, this app's pid
//     ASSERT_NE(doc, 0u);
//     const QRect canvas = app.findImageRect(doc);      // the picture on screen
//     app.drag(canvas.topLeft() + QPoint(10, 10), canvas.center());
//     app.key(doc, "ctrl+z");                           // activates doc, then types
//     app.clickMenu(app.menuWindow(), {"Document", "Save As..."});
//     ...read the saved file back...
//   }
// Widgets are found by role and name through the application's accessibility
// tree (findElement), menus by their titles (clickMenu); both only to learn
// where to click: the click itself is real input. Every wait is bounded; a
// failed step reports through gtest and answers false, 0 or an empty value,
// so a check ends quickly instead of hanging. The app is killed when the
// object goes.
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <qwindowdefs.h>  // WId: an X window id here

#include <functional>
#include <memory>
#include <optional>
#include <vector>



namespace acceptance {

// A program's result: started with an argument vector, never a shell.
struct ProgramResult {
  bool finished = false;  // false: did not start, or killed at the timeout
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};
ProgramResult runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The first image (or `page`) of a TIFF file as the file holds it, through
// libtiff; a null image when it cannot be read.
QImage readTiff(const QString& path, int page = 0);

// Polls `done` every `stepMs` until it answers true or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 50);

// One element of the application's accessibility tree, as found.
struct UiElement {
  QString role;   // "push button", "menu item", "frame", "list item", ...
  QString name;   // the visible text or the window title
  QString text;   // what a text field holds
  QRect rect;     // on the screen
  bool enabled = false;
  bool showing = false;
  QString window;      // the title of its top-level window
  QString parentRole;  // "menu bar" for the titles of a menu bar
  QRect parentRect;
};

}  // namespace acceptance

class AcceptanceApp {
 public:
  AcceptanceApp();
  ~AcceptanceApp();
  AcceptanceApp(const AcceptanceApp&) = delete;
  AcceptanceApp& operator=(const AcceptanceApp&) = delete;

  // A file in this app's own temporary folder (also its HOME).
  QString path(const QString& name) const;
  QString home() const { return dir_.path(); }
  // An opaque RGB TIFF in path(name): a horizontal red ramp, green 0, blue
  // 255 at the top row falling to 0 at the bottom, so that every pixel tells
  // where it came from. Answers its path.
  QString writeTestTiff(const QString& name, int width, int height);

  // Starts the executable with `files` as arguments. The user's defaults
  // hold the first-launch answer and `defaults` (old-style property-list
  // entries, "rightMouse = 1; ToolSize = 3;"). Answers true once the launch
  // panel closed and the menu window is shown.
  bool start(const QStringList& files = {}, const QString& defaults = {});
  bool running() const;
  qint64 pid() const;
  // Everything the app wrote on its standard error so far.
  QString log();

  // Visible top-level windows of this app whose title matches `titleRegex`
  // (xdotool's extended regex); waits up to `timeoutMs` for the first.
  WId waitForWindow(const QString& titleRegex, int timeoutMs = 10000);
  std::vector<WId> windows(const QString& titleRegex = ".*");
  bool waitForNoWindow(const QString& titleRegex, int timeoutMs = 10000);
  WId menuWindow();  // the small window that holds the menu bar
  QString title(WId window);
  // The window's inside (no frame) on the screen.
  QRect geometry(WId window);
  // The whole window with the frame the window manager draws around it.
  QRect frameGeometry(WId window);
  // The screen's size.
  QRect screenRect();
  WId activeWindow();
  // Raises and focuses the window through the window manager; answers true
  // once it is the active window.
  bool activate(WId window);

  // The test picture (as writeTestTiff) in another layout: "rgb", "grey"
  // (its red), "greyalpha-planar" (alpha 255) or "cmyk" (inks 255 − red,
  // 255, 255 − blue, 0), at 8 or 16 bits a sample; a 16-bit sample holds
  // the 8-bit value as its high byte and noise that must not show as its low.
  QString writeLayoutTestTiff(const QString& name, const QString& layout, int bits, int width, int height);

  // Real keys (xdotool key syntax: "ctrl+z", "space", "Left", "Delete",
  // "m"), typed into `window` after activating it.
  bool key(WId window, const QString& keys);
  // Keys to whatever has the focus now (a dialog that just opened).
  bool key(const QString& keys);
  bool type(WId window, const QString& text);
  bool type(const QString& text);
  // Real pointer events at screen coordinates.
  bool mouseMove(QPoint at);
  bool mouseDown(int button = 1);
  bool mouseUp(int button = 1);
  bool click(QPoint at, int button = 1, int count = 1);
  // Press at `from`, move in steps to `to`, release; `button` 3 is the right.
  bool drag(QPoint from, QPoint to, int button = 1, int steps = 12);

  // The buttons of a document window's tool column, top to bottom; the
  // last is the brush size, and the crop button while the crop tool is on.
  enum ToolButton { kMarqueeTools, kArrowTools, kBrushTool, kFillTool, kZoomTool, kCropTool, kSizeOrCropButton };
  bool clickTool(WId document, ToolButton button);

  // The whole screen, or a region of it.
  QImage screenshot();
  QImage screenshot(const QRect& region);
  // The bounding box on the screen of the pixels inside `window` that
  // `isImage` accepts (default: the test TIFF's colours, blue or red
  // dominant with no green); empty when none.
  // Waits up to `timeoutMs` for such pixels to be drawn.
  QRect findImageRect(WId window, const std::function<bool(QRgb)>& isImage = {}, int timeoutMs = 5000);

  // The first element of the accessibility tree inside the top-level
  // window whose title matches `windowTitle` (a regular expression; empty
  // means any window) with this role and name, waiting up to `timeoutMs`
  // for it to be showing.
  std::optional<acceptance::UiElement> findElement(const QString& windowTitle, const QString& role,
                                                   const QString& name, int timeoutMs = 5000);
  // The same with any test of the element.
  std::optional<acceptance::UiElement> findElementIf(const QString& windowTitle,
                                                     const std::function<bool(const acceptance::UiElement&)>& match,
                                                     int timeoutMs = 5000);
  // Clicks the centre of the element found as above, after raising its
  // window.
  bool clickElement(const QString& windowTitle, const QString& role, const QString& name, int timeoutMs = 5000);
  // Opens the menus along `path` from the menu bar of `window` by clicking
  // each title, then clicks the last item. Fails when an item is missing or
  // disabled (the menu is closed with Escape then).
  bool clickMenu(WId window, const QStringList& path);
  // The state of a menu item after opening its menu (closed again after).
  std::optional<acceptance::UiElement> menuItem(WId window, const QStringList& path);
  // Prints every showing element (role, name, rectangle): to learn names.
  void dumpTree();

  // The main inspector's pane pop-up: the pane shown, and choosing one
  // by its title with two clicks.
  QString inspectorPane();
  bool showInspectorPane(const QString& title);
  // Document > Save As... from the menu window: types the full path into
  // the panel and confirms; answers once the file is written.
  bool saveAs(const QString& path);

  // Waits until the file exists with a size that stays the same for a
  // moment (a save renames a finished file into place).
  bool waitForFile(const QString& path, int timeoutMs = 15000);

  // Sends SIGTERM (the session's quit) and waits; kills it if it lingers.
  // Answers whether it ended by itself in time.
  bool terminate(int timeoutMs = 15000);
  bool waitForExit(int timeoutMs = 15000);
  void kill();

 private:
  // Opens the menus along the path and answers the last item, its menu
  // left open.
  std::optional<acceptance::UiElement> openMenuPath(WId window, const QStringList& path);

  class Accessibility;
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> process_;
  std::unique_ptr<Accessibility> a11y_;
};
