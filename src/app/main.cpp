#include "app/CDisplayConnection.h"
#include "app/CQVVApp.h"
#include "app/CTerminationDeadline.h"
#include "app/FaultTranslator.h"
#include "app/FileTypeRegistration.h"
#include "app/StartupArguments.h"
#include "app/TranscodingRun.h"
#include "app/X11Platform.h"
#include "common/FileCreationMask.h"
#include "common/ProgramVersion.h"
#include "common/SettingsKeys.h"
#include "common/WorkFiles.h"
#include "engine/EngineEnvironment.h"
#include "engine/SoundSystemMessages.h"
#include "engine/StartupTimeline.h"
#include "frames/CodecMessages.h"
#include "gui/DialogFace.h"

#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A write past the file-size limit fails and is reported; it never
    // kills the run with its work files left behind.
    IgnoreFileSizeLimitSignal();
    // Before any thread starts: the engine's threads read the environment.
    PointEngineAtPluginsFolder();
    // Read while this is the only thread: new files get their permissions
    // from it, and it is never changed to be read.
    FileCreationMask();

    const std::vector<std::string> arrArguments(argv + 1, argv + argc);
    const std::string strInformation = InformationRequest(arrArguments);
    if (!strInformation.empty()) {
        std::fputs(strInformation.c_str(), stdout);
        return 0;
    }

    const CommandLine line = ReadStartupArguments(arrArguments);
    // Before the engine's first sound output, in both kinds of run.
    QuietSoundSystemMessages(line.bDebug);
    RouteCodecMessages(line.bDebug);
    // The registration runs headless (installers run it without a display)
    // and shows no window.
    if (line.bInstall)
        return RegisterFileType();
    InstallFaultTranslator();
    // The transcoding run has no window either.
    if (line.bOverlay)
        return RunTranscoding(line);

    // Before the toolkit starts: it reads its platform once.
    if (AskForX11Platform(line.bDebug) == PlatformChoice::NoXWayland)
        return 1;
    // The toolkit would abort without a display: say so and end instead. The
    // start's connection is held until the toolkit has its own.
    auto pDisplay = std::make_unique<CDisplayConnection>();
    if (!pDisplay->IsReachable()) {
        pDisplay->ReportUnreachable();
        return 1;
    }
    NoteStartupStep("main");
    // A termination signal ends the run within a second, whatever its
    // threads are doing: in order when they let it, else at the deadline.
    const CTerminationDeadline deadline(std::chrono::milliseconds(800), 0);
    QApplication application(argc, argv);
    pDisplay.reset();
    NoteStartupStep("toolkit started");
    QCoreApplication::setOrganizationName(SettingsKeys::kOrganisation);
    QCoreApplication::setApplicationName(SettingsKeys::kApplication);
    QCoreApplication::setApplicationVersion(kProgramVersion);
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
    // Ended by a termination signal, the run has done everything in order
    // (settings, snapshot folder, the library): what the libraries would
    // still run at exit, their threads' ends among them, is not waited for,
    // and the deadline watches up to here.
    if (CTerminationDeadline::Armed()) {
        std::fflush(nullptr);
        ::_exit(nStatus);
    }
    return nStatus;
}
