#include "app/FileTypeRegistration.h"

#include "app/SystemRegistration.h"
#include "common/CFileReplacement.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

const char* const kMimeType = "application/x-qvplayer";
const char* const kDesktopEntryName = "Quorvin.qvplayer.1.desktop";
const char* const kMimePackageName = "Quorvin-qvplayer.xml";

bool ReadWholeFile(const std::string& strPath, std::string& strContent)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return false;
    strContent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Runs a desktop database tool on a folder when the tool is installed; its
// output is not shown, its result not reported.
void RunTool(const char* strTool, const std::string& strFolder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string strProgram = strTool;
    std::string strArgument = strFolder;
    char* argv[] = {strProgram.data(), strArgument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, strTool, &actions, nullptr, argv, environ) == 0) {
        int nStatus = 0;
        while (waitpid(child, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

std::string ProgramPath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}

// A string value of a desktop entry: backslash and line breaks escaped.
std::string EscapeDesktopValue(const std::string& strValue)
{
    std::string strOut;
    for (const char c : strValue) {
        switch (c) {
        case '\\':
            strOut += "\\\\";
            break;
        case '\n':
            strOut += "\\n";
            break;
        case '\r':
            strOut += "\\r";
            break;
        case '\t':
            strOut += "\\t";
            break;
        default:
            strOut += c;
        }
    }
    return strOut;
}

} // namespace

std::string RegistrationDataFolder()
{
    // Only absolute values count, as the base-directory rules say; without
    // either there is no folder of this user to write to.
    const char* strData = std::getenv("XDG_DATA_HOME");
    if (strData != nullptr && strData[0] == '/')
        return strData;
    const char* strHome = std::getenv("HOME");
    if (strHome != nullptr && strHome[0] == '/')
        return std::string(strHome) + "/.local/share";
    return {};
}

std::string MimePackagePath()
{
    return RegistrationDataFolder() + "/mime/packages/" + kMimePackageName;
}

std::string DesktopEntryPath()
{
    return RegistrationDataFolder() + "/applications/" + kDesktopEntryName;
}

std::string MimePackageText()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kMimeType) +
           "\">\n"
           "    <comment>Quorvin Player</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n"
           "    <glob pattern=\"*.qvplayer\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string QuoteExecArgument(const std::string& strArgument)
{
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string strOut;
    const bool bQuote = strArgument.empty() || strArgument.find_first_of(kReserved) != std::string::npos;
    if (bQuote)
        strOut += '"';
    for (const char c : strArgument) {
        if (c == '%') {
            strOut += "%%";
            continue;
        }
        if (bQuote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            strOut += '\\';
        strOut += c;
    }
    if (bQuote)
        strOut += '"';
    return strOut;
}

std::string DesktopEntryText(const std::string& strProgramPath)
{
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=Quorvin Video Player\n"
         << "Comment=Quorvin Player\n"
         << "Exec=" << EscapeDesktopValue(QuoteExecArgument(strProgramPath) + " %f") << "\n"
         << "MimeType=" << kMimeType << ";\n"
         << "Terminal=false\n"
         << "NoDisplay=true\n";
    return text.str();
}

bool SetClassesKeyValue(const std::string& strPath, const std::string& strContent, std::string* pError)
{
    std::string strOld;
    if (ReadWholeFile(strPath, strOld) && strOld == strContent)
        return false;

    const auto fail = [&](const std::string& strReason) {
        if (pError != nullptr)
            *pError = strPath + ": " + strReason;
        return false;
    };
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path(), error);
    if (error)
        return fail(error.message());
    CFileReplacement file(strPath, 0644);
    if (!file.IsOpen() || !file.Write(strContent) || !file.Commit())
        return fail(file.Error());
    return true;
}

int RegisterFileType(const std::string& strProgramPath, std::string* pError)
{
    if (RegistrationDataFolder().empty()) {
        if (pError != nullptr)
            *pError = "no folder to register in: neither XDG_DATA_HOME nor HOME names one";
        return -1;
    }
    // Installed from a package, the system's registration already opens
    // ".qvplayer" files with this program: a user copy is written only to
    // bring one made earlier (by a build elsewhere) up to date.
    if (!std::filesystem::exists(DesktopEntryPath()) && SystemRegistrationRunsProgram(strProgramPath))
        return 0;
    int nWritten = 0;
    std::string strError;
    const auto write = [&](const std::string& strPath, const std::string& strContent, const char* strTool,
                           const char* strSubFolder) {
        if (SetClassesKeyValue(strPath, strContent, &strError)) {
            ++nWritten;
            RunTool(strTool, RegistrationDataFolder() + strSubFolder);
        }
        return strError.empty();
    };
    if (!write(MimePackagePath(), MimePackageText(), "update-mime-database", "/mime") ||
        !write(DesktopEntryPath(), DesktopEntryText(strProgramPath), "update-desktop-database",
               "/applications")) {
        if (pError != nullptr)
            *pError = strError;
        return -1;
    }
    return nWritten;
}

int RegisterFileType()
{
    const std::string strProgram = ProgramPath();
    std::string strError = strProgram.empty() ? "the program's own path cannot be read" : std::string();
    if (strError.empty() && RegisterFileType(strProgram, &strError) >= 0)
        return 0;
    std::fprintf(stderr, "qvvplayer: -INSTALL: nothing registered: %s\n", strError.c_str());
    return 1;
}
