#include "cli/OffscreenApplication.h"

#include <cstdio>
#include <cstdlib>

std::unique_ptr<QGuiApplication> MakeOffscreenApplication()
{
    if (QGuiApplication::instance() != nullptr)
        return nullptr;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qvvinspect";
    static char* argv[] = {name, nullptr};
    // Only the tool's own lines reach standard error; the toolkit's notes
    // (a missing runtime folder and the like) do not concern the output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "qvvinspect: %s\n", qPrintable(message));
    });
    return std::make_unique<QGuiApplication>(argc, argv);
}
