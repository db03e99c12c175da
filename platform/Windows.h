// Windows and the interface definition file. Each entry of the file "main" is a
// Qt Designer file, main/<Name>.ui, loaded by name; a window shows the pixels of
// its port, and its controls are real Qt widgets above them.
#pragma once

#include "CarbonEvents.h"
#include "QuickDraw.h"

#include <QString>
#include <functional>
#include <vector>

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
using WindowPtr = WindowRef;
struct OpaqueIBNibRef;
using IBNibRef = OpaqueIBNibRef*;
class QWidget;

// Where the interface definition files live: the resources compiled into the
// program (":"), or a folder given by tests.
void SetInterfaceFileRoot(const QString& folder);
// Opens the interface definition file of that name; fnfErr when it is missing.
OSStatus CreateNibReference(const char* name, IBNibRef* outNib);
void DisposeNibReference(IBNibRef nib);
// Creates a hidden window from the named entry; fnfErr when it is missing.
OSStatus CreateWindowFromNib(IBNibRef nib, const char* name, WindowRef* outWindow);
// Whether the file holds the named entry.
bool NibHasEntry(const char* file, const char* entry);

using WindowAttributes = OptionBits;
constexpr WindowAttributes kWindowNoAttributes = 0;
constexpr WindowAttributes kWindowCloseBoxAttribute = 1 << 0;  // every window starts with one
// Sets, then clears, attributes of the window. A window without a close box
// asks the window manager for no close button, and the standard handler leaves
// it open when a close request comes all the same.
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
void SelectWindow(WindowRef window);  // brings it to the front and activates it
WindowRef FrontWindow();              // the frontmost visible window, or null
// The window a window event is about: its direct object; null where it names none.
WindowRef GetEventWindow(EventRef event);
void DisposeWindow(WindowRef window);
// Moves the window so that its content's top-left lies at the global point.
void MoveWindow(WindowRef window, short h, short v, bool front);
// Sets the content size in pixels.
void SizeWindow(WindowRef window, short width, short height, bool update);
// The window's content rectangle, in global pixels.
Rect GetWindowContentBounds(WindowRef window);
// Whether the user may size the window and its content may take this size.
bool CanSizeWindow(WindowRef window, short width, short height);
// The area of every screen that windows may use (without panels and docks),
// in global pixels.
std::vector<Rect> GetScreenBounds();
// The text of the window's title bar.
void SetWindowTitle(WindowRef window, const QString& title);
QString GetWindowTitle(WindowRef window);
// Lets files be dropped on the window. A drop reaches the window's handlers as
// a kEventWindowFileDropped event with the first local file's path (UTF-8,
// typeUTF8Text) in kEventParamFilePath.
void AcceptFileDrops(WindowRef window);
CGrafPtr GetWindowPort(WindowRef window);
void SetPortWindowPort(WindowRef window);
EventTargetRef GetWindowEventTarget(WindowRef window);
// The window whose port is port, or null for an offscreen image.
WindowRef GetWindowFromPort(CGrafPtr port);
// Converts between the current port's local pixels and global screen pixels.
void LocalToGlobal(Point* point);
void GlobalToLocal(Point* point);
// The window's entry name and its widgets (for tests and the platform itself).
QString GetWindowName(WindowRef window);
QWidget* GetWindowContentWidget(WindowRef window);
QWidget* GetWindowFrameWidget(WindowRef window);
std::vector<WindowRef> AllWindows();

// Modal loop for one window, shown or not yet: other windows take no input and
// the menu's key equivalents do nothing until it ends.
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
// Replaces the modal loop (tests): the function runs with the window shown and
// stands for the whole loop.
void SetAppModalLoopScript(std::function<void(WindowRef)> script);

// The mouse, in the current port's local pixels.
void GetMouse(Point* point);
enum MouseTrackingResult : UInt16 {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingMouseMoved = 8,
};
// Waits for the next mouse event while the button is held; point in the port's
// local pixels.
OSStatus TrackMouseLocation(GrafPtr port, Point* point, MouseTrackingResult* result);
// Queues mouse events that TrackMouseLocation hands out before it waits (tests).
void QueueMouseTracking(Point globalPoint, MouseTrackingResult result);
