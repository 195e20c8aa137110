#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace {

const std::string kInstall = "-INSTALL";
const std::string kPackageExtension = ".qvplayer";
const std::string kOverlay = "-overlay";
const std::string kDestination = "-destination";
const std::string kDebug = "debug";

// The option and the one separator character after it.
constexpr std::size_t kOverlaySkip = 9;
constexpr std::size_t kDestinationSkip = 13;

std::string Transformed(std::string strText, int (*pfnMap)(int))
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [pfnMap](unsigned char c) { return static_cast<char>(pfnMap(c)); });
    return strText;
}

std::string Trimmed(const std::string& strText)
{
    const char* const strBlank = " \t\r\n\v\f";
    const std::size_t nFirst = strText.find_first_not_of(strBlank);
    if (nFirst == std::string::npos)
        return {};
    const std::size_t nLast = strText.find_last_not_of(strBlank);
    return strText.substr(nFirst, nLast - nFirst + 1);
}

// The text from nBegin up to nEnd, both limited to the end of the line; empty
// when the range is empty.
std::string Slice(const std::string& strText, std::size_t nBegin, std::size_t nEnd)
{
    nBegin = std::min(nBegin, strText.size());
    nEnd = std::min(nEnd, strText.size());
    if (nEnd <= nBegin)
        return {};
    return strText.substr(nBegin, nEnd - nBegin);
}

} // namespace

CommandLine ParseCommandLine(const std::string& strRaw)
{
    CommandLine line;
    line.bInstall = Transformed(strRaw, ::toupper).find(kInstall) != std::string::npos;

    if (!strRaw.empty() && Transformed(strRaw, ::tolower).find(kPackageExtension) != std::string::npos) {
        line.bPackageArgument = true;
        line.strPackagePath = strRaw;
    }

    const std::size_t nOverlay = strRaw.find(kOverlay);
    line.bOverlay = nOverlay != std::string::npos;
    if (line.bOverlay) {
        std::string strSource = Slice(strRaw, nOverlay + kOverlaySkip, strRaw.size());
        std::erase(strSource, '"');
        line.strSource = Trimmed(strSource);

        const std::size_t nDestination = strRaw.find(kDestination);
        line.bDestination = nDestination != std::string::npos;
        if (line.bDestination)
            line.strDestination = Trimmed(Slice(strRaw, nDestination + kDestinationSkip, nOverlay));
    }

    line.bDebug = strRaw.find(kDebug) != std::string::npos;
    return line;
}

std::string JoinArguments(int argc, const char* const* argv)
{
    std::string strLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            strLine += ' ';
        strLine += argv[i];
    }
    return strLine;
}
