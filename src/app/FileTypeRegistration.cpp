/*
 * Writes the per-user freedesktop registration of the package marker type: a shared-mime-info
 * package and a hidden desktop entry whose Exec line runs the program on the opened file.
 * RegisterFileType resolves the running program through /proc/self/exe. It skips the work when no
 * user entry exists and a system registration already runs that same program. Otherwise it passes
 * each file's text to SetClassesKeyValue, which writes a file only when its content differs,
 * through a temporary file renamed over the target. Each file that changed runs the matching
 * database tool on its folder, and every path derives from RegistrationDataFolder, which reads the
 * environment on each call.
 */
#include "app/FileTypeRegistration.h"

#include "app/SystemRegistration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

// Passed to posix_spawnp so the tool inherits this process's environment, XDG_DATA_HOME included.
extern char** environ;

namespace {

const char* const kMimeType = "application/x-qvplayer";
const char* const kDesktopEntryName = "Quorvin.qvplayer.1.desktop";
const char* const kMimePackageName = "Quorvin-qvplayer.xml";

// Returns false when the file cannot be opened, which SetClassesKeyValue treats like differing
// content, so a missing file gets written.
bool ReadWholeFile(const std::string& strPath, std::string& strContent)
{
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return false;
    strContent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a read error counts as failure here; reaching the end of the file is expected.
    return !in.bad();
}

bool WriteAll(int fd, const std::string& strContent)
{
    std::size_t nDone = 0;
    while (nDone < strContent.size()) {
        const ssize_t n = ::write(fd, strContent.data() + nDone, strContent.size() - nDone);
        // A zero or negative count, an interrupted write included, ends the loop at once with
        // false instead of retrying.
        if (n <= 0)
            return false;
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs a desktop database tool on a folder when the tool is installed; its
// output is not shown, its result not reported.
void RunTool(const char* strTool, const std::string& strFolder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's standard input, output and error all go to /dev/null, so nothing it prints
    // reaches this program's output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string strProgram = strTool;
    std::string strArgument = strFolder;
    // posix_spawnp takes argv as non-const char*, so the strings are copied into local buffers
    // that outlive the spawn.
    char* argv[] = {strProgram.data(), strArgument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH for the tool; when it is not installed the spawn fails and the
    // function returns without waiting.
    if (posix_spawnp(&child, strTool, &actions, nullptr, argv, environ) == 0) {
        int nStatus = 0;
        // Waits for the tool to end, so the database is updated before the caller goes on; a wait
        // interrupted by a signal is retried.
        while (waitpid(child, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

std::string ProgramPath()
{
    std::error_code error;
    // /proc/self/exe links to the running executable; on any error the empty result makes
    // RegisterFileType() register nothing.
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
    const char* strData = std::getenv("XDG_DATA_HOME");
    if (strData != nullptr && strData[0] == '/')
        return strData;
    const char* strHome = std::getenv("HOME");
    return std::string(strHome != nullptr ? strHome : "") + "/.local/share";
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
    // The characters the Desktop Entry rules reserve; any of them, or an empty argument, makes the
    // argument quoted.
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string strOut;
    const bool bQuote = strArgument.empty() || strArgument.find_first_of(kReserved) != std::string::npos;
    if (bQuote)
        strOut += '"';
    for (const char c : strArgument) {
        // A percent sign starts a field code in Exec, so a literal one is doubled whether quoted
        // or not.
        if (c == '%') {
            strOut += "%%";
            continue;
        }
        // Inside double quotes these four take a backslash: /opt/my app/qv becomes "/opt/my
        // app/qv", and /opt/a$b becomes "/opt/a\$b".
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
    // The quoted argument is escaped once more as a string value, so a backslash added by quoting
    // is doubled: /opt/a$b is written as Exec="/opt/a\\$b" %f, where %f passes one file path.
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

bool SetClassesKeyValue(const std::string& strPath, const std::string& strContent)
{
    std::string strOld;
    // Equal content returns false without touching the file, so the caller neither counts it nor
    // runs the database tool.
    if (ReadWholeFile(strPath, strOld) && strOld == strContent)
        return false;

    std::error_code error;
    const std::filesystem::path path(strPath);
    // Errors creating the folders are ignored here; mkstemp then fails and the write counts as not
    // done.
    std::filesystem::create_directories(path.parent_path(), error);
    // mkstemp replaces the six X's and creates the file beside the target, on the same file
    // system, so rename can replace the target in one step.
    std::string strTemp = strPath + ".XXXXXX";
    const int fd = ::mkstemp(strTemp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file with mode 0600; fchmod gives it the usual data-file mode, and fsync
    // puts the content on disk before the rename makes it visible.
    const bool bWritten = WriteAll(fd, strContent) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    const bool bClosed = ::close(fd) == 0;
    // Any failure removes the temporary file, so no partial copy stays beside the target.
    if (!bWritten || !bClosed || ::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        ::unlink(strTemp.c_str());
        return false;
    }
    return true;
}

int RegisterFileType(const std::string& strProgramPath)
{
    // Installed from a package, the system's registration already opens
    // ".qvplayer" files with this program: a user copy is written only to
    // bring one made earlier (by a build elsewhere) up to date.
    if (!std::filesystem::exists(DesktopEntryPath()) && SystemRegistrationRunsProgram(strProgramPath))
        return 0;
    // Counts only files that changed; a second run for the same program finds both files equal and
    // returns 0.
    int nWritten = 0;
    if (SetClassesKeyValue(MimePackagePath(), MimePackageText())) {
        ++nWritten;
        RunTool("update-mime-database", RegistrationDataFolder() + "/mime");
    }
    if (SetClassesKeyValue(DesktopEntryPath(), DesktopEntryText(strProgramPath))) {
        ++nWritten;
        RunTool("update-desktop-database", RegistrationDataFolder() + "/applications");
    }
    return nWritten;
}

// When the program path cannot be read, nothing is registered.
void RegisterFileType()
{
    const std::string strProgram = ProgramPath();
    if (!strProgram.empty())
        RegisterFileType(strProgram);
}
