/*
 * Checks whether a registration installed in the system's data folders already opens the package
 * marker files with this program. SystemRegistrationRunsProgram walks the folders from
 * SystemDataFolders in order and reads the Exec key of the first desktop entry with the fixed name
 * through DesktopEntryValue. ExecProgram reduces that value to its program, which is compared as a
 * file with the given path. A MIME package of the fixed name must also exist in one of the
 * folders.
 */
#include "app/SystemRegistration.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// Relative to each data folder; the file names are the same ones FileTypeRegistration writes per
// user.
const char* const kDesktopEntry = "/applications/Quorvin.qvplayer.1.desktop";
const char* const kMimePackage = "/mime/packages/Quorvin-qvplayer.xml";

bool IsRegularFile(const std::string& strPath)
{
    std::error_code error;
    // The error_code overload makes a missing or unreadable path count as not a file instead of
    // throwing.
    return std::filesystem::is_regular_file(strPath, error);
}

// The value of the key in the "[Desktop Entry]" group, with the string
// escapes undone; empty when it is missing.
std::string DesktopEntryValue(const std::string& strPath, const std::string& strKey)
{
    std::ifstream in(strPath);
    std::string strLine;
    bool bInGroup = false;
    while (std::getline(in, strLine)) {
        // A line starting with "[" opens a group; keys count only inside "[Desktop Entry]", so a
        // same-named key in another group is ignored.
        if (!strLine.empty() && strLine.front() == '[') {
            bInGroup = strLine == "[Desktop Entry]";
            continue;
        }
        // compare is nonzero too when the line is shorter than "Key=", so a line "Exec" or
        // "ExecX=..." never matches.
        if (!bInGroup || strLine.compare(0, strKey.size() + 1, strKey + "=") != 0)
            continue;
        std::string strValue;
        for (std::size_t i = strKey.size() + 1; i < strLine.size(); ++i) {
            if (strLine[i] == '\\' && i + 1 < strLine.size()) {
                const char c = strLine[++i];
                strValue += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            } else {
                strValue += strLine[i];
            }
        }
        return strValue;
    }
    return {};
}

bool IsSameFile(const std::string& strOne, const std::string& strOther)
{
    std::error_code error;
    const bool bSame = std::filesystem::equivalent(strOne, strOther, error);
    return !error && bSame;
}

} // namespace

std::vector<std::string> SystemDataFolders()
{
    const char* strDirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS means the default list of the base directory rules.
    std::string strList = strDirs != nullptr && strDirs[0] != '\0' ? strDirs : "/usr/local/share:/usr/share";
    std::vector<std::string> arrFolders;
    std::stringstream list(strList);
    std::string strFolder;
    while (std::getline(list, strFolder, ':')) {
        // Relative entries are not valid there and are skipped.
        if (!strFolder.empty() && strFolder.front() == '/')
            arrFolders.push_back(strFolder);
    }
    return arrFolders;
}

std::string ExecProgram(const std::string& strExecValue)
{
    std::string strProgram;
    if (strExecValue.empty() || strExecValue.front() != '"') {
        // Unquoted, the program runs up to the first space; with no space, substr takes the whole
        // value.
        strProgram = strExecValue.substr(0, strExecValue.find(' '));
    } else {
        std::size_t i = 1;
        // Inside the quotes a backslash takes the next character as it is: "/opt/a\$b" gives
        // /opt/a$b.
        for (; i < strExecValue.size() && strExecValue[i] != '"'; ++i) {
            if (strExecValue[i] == '\\' && i + 1 < strExecValue.size())
                ++i;
            strProgram += strExecValue[i];
        }
        // No closing quote: the line is malformed, and the empty result never matches.
        if (i >= strExecValue.size())
            return {};
    }
    // "%%" is a literal "%".
    std::string strOut;
    for (std::size_t i = 0; i < strProgram.size(); ++i) {
        strOut += strProgram[i];
        if (strProgram[i] == '%' && i + 1 < strProgram.size() && strProgram[i + 1] == '%')
            ++i;
    }
    return strOut;
}

bool SystemRegistrationRunsProgram(const std::string& strProgramPath)
{
    bool bRunsProgram = false;
    bool bHasMimePackage = false;
    bool bEntrySeen = false;
    for (const std::string& strFolder : SystemDataFolders()) {
        // The first entry of the name is the one the desktop uses.
        if (!bEntrySeen && IsRegularFile(strFolder + kDesktopEntry)) {
            bEntrySeen = true;
            const std::string strProgram = ExecProgram(DesktopEntryValue(strFolder + kDesktopEntry, "Exec"));
            // The first entry decides even when it names another program; entries in later folders
            // are not read.
            bRunsProgram = !strProgram.empty() && IsSameFile(strProgram, strProgramPath);
        }
        // The MIME package may sit in any of the folders, not only in the entry's.
        bHasMimePackage = bHasMimePackage || IsRegularFile(strFolder + kMimePackage);
    }
    return bRunsProgram && bHasMimePackage;
}
