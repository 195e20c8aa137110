/*
 * Turns the arguments after the program name into a CommandLine in one pass: "-overlay" and
 * "-destination" each consume the next argument, "-INSTALL" matches in any case, "debug" matches
 * only exactly, and every other argument is kept as an operand. The operands are also joined with
 * single blanks, and if the lowered join contains ".qvplayer" the whole join becomes the package
 * path.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace {

const std::string kInstall = "-INSTALL";
const std::string kPackageExtension = ".qvplayer";
const std::string kOverlay = "-overlay";
const std::string kDestination = "-destination";
const std::string kDebug = "debug";

std::string Lowered(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strText;
}

bool IsInstallOption(const std::string& strArgument)
{
    // The length is compared first, and then only the argument's bytes are upper-cased against the
    // all-upper constant, so "-install" and "-InStAlL" match but "-INSTALLX" does not.
    return strArgument.size() == kInstall.size() &&
           std::equal(strArgument.begin(), strArgument.end(), kInstall.begin(),
                      [](unsigned char a, unsigned char b) { return std::toupper(a) == b; });
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arrArguments)
{
    CommandLine line;
    std::string strRemaining;
    bool bRemaining = false;
    for (std::size_t i = 0; i < arrArguments.size(); ++i) {
        const std::string& strArgument = arrArguments[i];
        if (strArgument == kOverlay || strArgument == kDestination) {
            // The next argument is the value, whatever it looks like; a
            // missing one is an empty value.
            const std::string strValue = i + 1 < arrArguments.size() ? arrArguments[++i] : std::string();
            bool& bSeen = strArgument == kOverlay ? line.bOverlay : line.bDestination;
            // A repeated option still consumes its value, so that value never becomes an operand,
            // but the first value stays.
            if (!bSeen) {
                bSeen = true;
                (strArgument == kOverlay ? line.strSource : line.strDestination) = strValue;
            }
        } else if (IsInstallOption(strArgument)) {
            line.bInstall = true;
        } else if (strArgument == kDebug) {
            line.bDebug = true;
        } else {
            line.arrOperands.push_back(strArgument);
            if (bRemaining)
                strRemaining += ' ';
            strRemaining += strArgument;
            bRemaining = true;
        }
    }
    // Example: operands "my" and "Case.QVPLAYER" join to "my Case.QVPLAYER", which matches once
    // lowered and is kept in its original case.
    if (Lowered(strRemaining).find(kPackageExtension) != std::string::npos) {
        line.bPackageArgument = true;
        line.strPackagePath = strRemaining;
    }
    return line;
}
