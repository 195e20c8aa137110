// Whether an output would land inside the package, by whatever path or link
// the user names the place.

#include "common/OutputPlace.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using qvvtest::TempFolder;

namespace {

TEST(OutputPlace, AnyPathIntoThePackageIsInsideAndNothingElse)
{
    TempFolder folder;
    const std::string pkg = folder.Folder("case/pkg");
    folder.File("case/pkg/EVT/EVT.qvva", "log");
    folder.Folder("case/pkg2");
    folder.Folder("out");
    folder.Link("case/into", "pkg/EVT");               // a link to a folder inside
    folder.Link("out/log.pdf", pkg + "/EVT/EVT.qvva"); // a link at the destination itself
    folder.Link("pkglink", pkg);                       // the package by another name

    const struct {
        std::string strDestination;
        bool bInside;
    } kCases[] = {
        {pkg + "/report.pdf", true},
        {pkg + "/EVT/EVT.qvva", true},
        {pkg + "/EVT/new/deeper/x.pdf", true}, // folders that do not exist yet
        {pkg + "/", true},
        {pkg, true},
        {folder.Path("case/into/x.pdf"), true},
        {folder.Path("pkglink/EVT/x.pdf"), true},
        {folder.Path("out/../case/pkg/x.pdf"), true},
        {folder.Path("case/into/../x.pdf"), true}, // back from the link's target: pkg/x.pdf
        {folder.Path("case/pkg2/x.pdf"), false},   // a name that only starts alike
        {folder.Path("case/x.pdf"), false},
        {pkg + "/../x.pdf", false},
        {folder.Path("out/log.pdf"), false}, // the link is replaced, its target untouched
        {folder.Path("out/report.pdf"), false},
        {"", false},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(IsInsideFolder(test.strDestination, pkg), test.bInside) << test.strDestination;

    // A relative name is taken from the working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(pkg + "/EVT");
    EXPECT_TRUE(IsInsideFolder("report.pdf", pkg));
    EXPECT_TRUE(IsInsideFolder("../report.pdf", pkg));
    EXPECT_FALSE(IsInsideFolder("../../report.pdf", pkg));
    std::filesystem::current_path(before);

    // No package, or one that is gone, holds nothing.
    EXPECT_FALSE(IsInsideFolder(pkg + "/x.pdf", ""));
    EXPECT_FALSE(IsInsideFolder(folder.Path("gone/x.pdf"), folder.Path("gone")));
}

} // namespace
