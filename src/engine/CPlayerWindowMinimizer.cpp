/*
 * Opens its own connection to the X display, maps each child of the root to the application window
 * carrying WM_STATE, reads that window's title and asks to iconify each window whose lower-cased
 * title contains the stored lower-cased name. A scoped handler swallows X errors during the walk
 * and puts the previous handler back afterwards; Xlib buffers and the connection are freed by
 * small deleters on every return path.
 */
#include "engine/CPlayerWindowMinimizer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace {

struct DisplayClose {
    void operator()(Display* pDisplay) const noexcept { XCloseDisplay(pDisplay); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

struct XFreeDeleter {
    void operator()(void* pData) const noexcept
    {
        // A null pointer, as left when a read returns nothing, is not passed to XFree.
        if (pData != nullptr)
            XFree(pData);
    }
};

// Each byte goes through unsigned char first, since tolower takes only unsigned char values or
// EOF; case folding is done byte by byte.
std::string ToLower(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strText;
}

bool HasProperty(Display* pDisplay, Window window, Atom property)
{
    Atom actualType = None;
    int nFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    // Asks for zero length, because only whether the property exists matters, and a type other
    // than None shows that.
    const int nResult = XGetWindowProperty(pDisplay, window, property, 0, 0, False, AnyPropertyType,
                                           &actualType, &nFormat, &nItems, &nAfter, &pData);
    std::unique_ptr<unsigned char, XFreeDeleter> data(pData);
    return nResult == Success && actualType != None;
}

// The title a desktop shows: the UTF-8 _NET_WM_NAME when set, else WM_NAME.
std::optional<std::string> ReadTitle(Display* pDisplay, Window window, Atom netWmName, Atom utf8String)
{
    Atom actualType = None;
    int nFormat = 0;
    unsigned long nItems = 0;
    unsigned long nAfter = 0;
    unsigned char* pData = nullptr;
    // Reads up to 1024 32-bit units (4096 bytes) of the UTF-8 name, so a longer title is cut off
    // there.
    if (XGetWindowProperty(pDisplay, window, netWmName, 0, 1024, False, utf8String, &actualType, &nFormat,
                           &nItems, &nAfter, &pData) == Success) {
        std::unique_ptr<unsigned char, XFreeDeleter> data(pData);
        if (actualType == utf8String && nFormat == 8 && nItems > 0)
            return std::string(reinterpret_cast<const char*>(pData), nItems);
    }
    XTextProperty text{};
    if (XGetWMName(pDisplay, window, &text) != 0) {
        std::unique_ptr<unsigned char, XFreeDeleter> data(text.value);
        if (text.value != nullptr && text.format == 8 && text.nitems > 0)
            return std::string(reinterpret_cast<const char*>(text.value), text.nitems);
    }
    return std::nullopt;
}

// Under a window manager the children of the root are its frames and the
// application's own window, the one with WM_STATE, lies below; without one
// the child of the root is the application's window.
Window ClientWindow(Display* pDisplay, Window window, Atom wmState, int nDepth = 0)
{
    // The search goes at most four levels below the root's child; a window at that depth is
    // returned as it is.
    if (HasProperty(pDisplay, window, wmState) || nDepth > 3)
        return window;
    Window root = None;
    Window parent = None;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (XQueryTree(pDisplay, window, &root, &parent, &pChildren, &nChildren) == 0)
        return window;
    std::unique_ptr<Window, XFreeDeleter> children(pChildren);
    for (unsigned int i = 0; i < nChildren; ++i) {
        const Window client = ClientWindow(pDisplay, pChildren[i], wmState, nDepth + 1);
        // The recursion returns its own argument when it finds nothing, so the property is checked
        // again to tell a found client from a miss; the first match in the children's stacking
        // order wins.
        if (HasProperty(pDisplay, client, wmState))
            return client;
    }
    return window;
}

// A window may vanish between listing and reading it; the error that the
// server then reports must not end the program, so errors are ignored while
// the windows are walked.
int IgnoreXError(Display* /*pDisplay*/, XErrorEvent* /*pError*/)
{
    return 0;
}

class ScopedXErrorIgnore {
  public:
    ScopedXErrorIgnore() : m_pfnPrevious(XSetErrorHandler(IgnoreXError)) {}
    ~ScopedXErrorIgnore() { XSetErrorHandler(m_pfnPrevious); }
    ScopedXErrorIgnore(const ScopedXErrorIgnore&) = delete;
    ScopedXErrorIgnore& operator=(const ScopedXErrorIgnore&) = delete;

  private:
    XErrorHandler m_pfnPrevious;
};

} // namespace

CPlayerWindowMinimizer::CPlayerWindowMinimizer(std::string strName) : m_strName(ToLower(std::move(strName)))
{
}

int CPlayerWindowMinimizer::MinimizeAll() const
{
    const char* strDisplay = std::getenv("DISPLAY");
    // No DISPLAY or an empty name means there is no work; an empty name would otherwise match
    // every window that has a title.
    if (strDisplay == nullptr || *strDisplay == '\0' || m_strName.empty())
        return 0;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return 0;
    Display* pDisplay = display.get();
    const ScopedXErrorIgnore ignoreErrors;
    const int nScreen = DefaultScreen(pDisplay);
    const Atom wmState = XInternAtom(pDisplay, "WM_STATE", False);
    const Atom netWmName = XInternAtom(pDisplay, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(pDisplay, "UTF8_STRING", False);

    Window root = None;
    Window parent = None;
    Window* pChildren = nullptr;
    unsigned int nChildren = 0;
    if (XQueryTree(pDisplay, RootWindow(pDisplay, nScreen), &root, &parent, &pChildren, &nChildren) == 0)
        return 0;
    std::unique_ptr<Window, XFreeDeleter> children(pChildren);

    int nMinimized = 0;
    for (unsigned int i = 0; i < nChildren; ++i) {
        const Window window = ClientWindow(pDisplay, pChildren[i], wmState);
        const std::optional<std::string> title = ReadTitle(pDisplay, window, netWmName, utf8String);
        if (!title || title->empty())
            continue;
        if (ToLower(*title).find(m_strName) == std::string::npos)
            continue;
        // A nonzero return only means the iconify request was sent to the root, not that the
        // window manager carried it out.
        if (XIconifyWindow(pDisplay, window, nScreen) != 0)
            ++nMinimized;
    }
    // Flushes the requests and waits for any errors they cause while the ignoring handler is still
    // set, before the connection is closed.
    XSync(pDisplay, False);
    return nMinimized;
}
