/*
 * Guards and writes the review's outputs. ReviewOutputRefusal asks a COutputGuard that keeps the
 * package folder whether the destination is refused. WriteReviewOutput writes only when that
 * answer is empty, through a CFileReplacement that must open, write and commit, or nothing is
 * written.
 */
#include "review/ReviewOutput.h"

#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"
#include "library/COutputGuard.h"

std::string ReviewOutputRefusal(const std::string& strDestination, const std::string& strPackageDir)
{
    COutputGuard guard;
    guard.KeepPackage(strPackageDir);
    const auto found = guard.Find(strDestination);
    if (found == guard.None())
        return {};
    // A destination inside the package folder itself is named as such; any other refusal names the
    // place the guard found.
    if (found->reason == COutputGuard::Reason::package)
        return strDestination + " lies inside the package folder " + strPackageDir +
               ". The package is evidence: nothing is ever written into it. Choose a place outside it.";
    return strDestination + " would go into " + found->Text() +
           ". The package is evidence: nothing is ever written into it. Choose a place outside it.";
}

std::string WriteReviewOutput(const std::string& strDestination, const std::string& strContent,
                              const std::string& strPackageDir)
{
    if (std::string strWhy = ReviewOutputRefusal(strDestination, strPackageDir); !strWhy.empty())
        return strWhy;
    CFileReplacement file(strDestination, NewFileMode());
    if (!file.IsOpen() || !file.Write(strContent) || !file.Commit())
        return strDestination + " cannot be written: " + file.Error();
    return {};
}
