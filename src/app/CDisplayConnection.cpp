#include "app/CDisplayConnection.h"

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kTries = 10;
constexpr std::chrono::milliseconds kPause{200};

bool UsesX()
{
    const char* strPlatform = std::getenv("QT_QPA_PLATFORM");
    if (strPlatform != nullptr && strPlatform[0] != '\0')
        return std::strncmp(strPlatform, "xcb", 3) == 0;
    const char* strDisplay = std::getenv("DISPLAY");
    const char* strWayland = std::getenv("WAYLAND_DISPLAY");
    return !(strDisplay == nullptr && strWayland != nullptr);
}

void PrintCannotOpen(const std::string& strDisplay)
{
    std::fprintf(stderr, "qvvplayer: cannot open the display \"%s\"\n", strDisplay.c_str());
}

// While a connection is held: the toolkit's messages, watched for its X
// platform's refusal, and the display named in the message.
QtMessageHandler g_previousHandler = nullptr;
std::atomic<bool> g_bToolkitRefused{false};
std::string g_strHeldDisplay;

void WatchToolkitStart(QtMsgType type, const QMessageLogContext& context, const QString& strMessage)
{
    if (type == QtWarningMsg && context.category != nullptr &&
        std::strcmp(context.category, "qt.qpa.xcb") == 0 &&
        strMessage.contains(QLatin1String("could not connect to display")))
        g_bToolkitRefused = true;
    if (type == QtFatalMsg && g_bToolkitRefused) {
        // Nothing of the run exists yet (no window, no file, no lock): the
        // same end as a display that cannot be reached at all.
        PrintCannotOpen(g_strHeldDisplay);
        std::fflush(nullptr);
        ::_exit(1);
    }
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, strMessage);
}

} // namespace

CDisplayConnection::CDisplayConnection(const std::string& strDisplay) : m_strDisplay(strDisplay)
{
    // An X display named by the caller is always looked at.
    if (m_strDisplay.empty()) {
        if (!UsesX()) {
            m_bReachable = true;
            return;
        }
        const char* szDisplay = std::getenv("DISPLAY");
        m_strDisplay = szDisplay != nullptr ? szDisplay : "";
    }
    for (int nTry = 0; nTry < kTries && m_pDisplay == nullptr; ++nTry) {
        if (nTry > 0)
            std::this_thread::sleep_for(kPause);
        m_pDisplay = XOpenDisplay(m_strDisplay.empty() ? nullptr : m_strDisplay.c_str());
    }
    m_bReachable = m_pDisplay != nullptr;
    if (m_bReachable) {
        g_strHeldDisplay = m_strDisplay;
        g_bToolkitRefused = false;
        g_previousHandler = qInstallMessageHandler(WatchToolkitStart);
    }
}

CDisplayConnection::~CDisplayConnection()
{
    if (m_pDisplay == nullptr)
        return;
    qInstallMessageHandler(g_previousHandler);
    XCloseDisplay(m_pDisplay);
}

void CDisplayConnection::ReportUnreachable() const
{
    PrintCannotOpen(m_strDisplay);
}
