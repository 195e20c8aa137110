#include "review/ReviewOutput.h"

#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"
#include "common/OutputPlace.h"

std::string WriteReviewOutput(const std::string& strDestination, const std::string& strContent,
                              const std::string& strPackageDir)
{
    if (IsInsideFolder(strDestination, strPackageDir))
        return strDestination + " lies inside the package folder " + strPackageDir +
               ". The package is evidence: nothing is ever written into it. Choose a place outside it.";
    CFileReplacement file(strDestination, NewFileMode());
    if (!file.IsOpen() || !file.Write(strContent) || !file.Commit())
        return strDestination + " cannot be written: " + file.Error();
    return {};
}
