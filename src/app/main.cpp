#include "app/CQVVApp.h"
#include "app/FaultTranslator.h"
#include "app/FileTypeRegistration.h"
#include "app/StartupArguments.h"
#include "app/TranscodingRun.h"
#include "engine/EngineEnvironment.h"
#include "gui/DialogFace.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before any thread starts: the engine's threads read the environment.
    PointEngineAtPluginsFolder();

    const std::vector<std::string> arrArguments(argv + 1, argv + argc);
    const std::string strInformation = InformationRequest(arrArguments);
    if (!strInformation.empty()) {
        std::fputs(strInformation.c_str(), stdout);
        return 0;
    }

    const CommandLine line = ReadStartupArguments(arrArguments);
    // The registration runs headless (installers run it without a display)
    // and shows nothing.
    if (line.bInstall) {
        RegisterFileType();
        return 0;
    }
    InstallFaultTranslator();
    // The transcoding run has no window either.
    if (line.bOverlay)
        return RunTranscoding(line);

    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin Video Player"));
    QCoreApplication::setApplicationName(QStringLiteral("QVVPlayer"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.2.0"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvin Video Player"));
    // Once, before the first window: every window is laid out for this face.
    UseDialogFaceForEveryWindow();

    int nStatus = 0;
    {
        CQVVApp theApp;
        if (theApp.InitInstance(line, arrArguments) && !theApp.IsMainFrameClosed())
            nStatus = QApplication::exec();
        const int nExit = theApp.ExitInstance();
        if (nStatus == 0)
            nStatus = nExit;
    }
    return nStatus;
}
