#include "library/CPackage.h"

#include "library/ParentFolder.h"

#include "LibraryTestTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An event of one camera with one video, and a file no player reads.
void MakeEvent(const TempFolder& tree, const std::string& strPackage, const std::string& strPrefix)
{
    const std::string strEvent = strPackage + "/" + strPrefix + "_20150612_093000";
    tree.File(strEvent + "/1/" + strPrefix + "_20150612093001_1.ts");
    tree.File(strEvent + "/" + strPrefix + "-notes.txt", "notes\n");
}

TEST(PackageTest, OpeningAnotherPackageLeavesNothingOfTheOneBefore)
{
    TempFolder tree("qvvpackage");
    MakeEvent(tree, "A", "CAR01");
    MakeEvent(tree, "A", "CAR02");
    tree.Folder("B/BWC07_20150612_093000/1");
    tree.File("B/BWC07_20150612_093000/1/BWC07_20150612093001_1.ts");

    CPackage package;
    package.Open(tree.Path("A"));
    ASSERT_EQ(package.Library().GetSize(), 2);
    ASSERT_EQ(package.Unlisted().m_nCount, 2u);
    // A's identity as read, and a recording played from outside it: no
    // output goes into either folder.
    EXPECT_EQ(package.Identity(), nullptr);
    ASSERT_TRUE(package.KeepIdentity(tree.Path("A"), ReviewIdentity{"a1", "file paths and sizes", ""}));
    ASSERT_NE(package.Identity(), nullptr);
    EXPECT_EQ(package.Identity()->sha256, "a1");
    package.SetRecordingOnScreen(tree.Path("elsewhere/cam/lone.ts"));
    EXPECT_EQ(package.EvidenceFolders(),
              (std::vector<std::string>{tree.Path("A"), tree.Path("elsewhere/cam")}));

    package.Open(tree.Path("B") + "/");
    // Nothing of A: its identity, the recording on screen, and an identity
    // of A read late is not taken for B's.
    EXPECT_EQ(package.Identity(), nullptr);
    EXPECT_EQ(package.EvidenceFolders(), (std::vector<std::string>{tree.Path("B") + "/"}));
    EXPECT_FALSE(package.KeepIdentity(tree.Path("A"), ReviewIdentity{"a2", "file paths and sizes", ""}));
    EXPECT_EQ(package.Identity(), nullptr);
    EXPECT_EQ(package.Folder(), tree.Path("B") + "/");
    EXPECT_EQ(package.Name(), "B");
    ASSERT_EQ(package.Library().GetSize(), 1);
    EXPECT_EQ(package.Library()[0]->m_strName.substr(0, 5), "BWC07");
    EXPECT_TRUE(package.Unlisted().Empty());
    EXPECT_TRUE(package.Holds(tree.Path("B/BWC07_20150612_093000/1/BWC07_20150612093001_1.ts")));
    EXPECT_FALSE(package.Holds(tree.Path("A/CAR01_20150612_093000/1/CAR01_20150612093001_1.ts")));

    // Naming a folder without reading it empties the library until a scan;
    // no folder holds nothing.
    package.SetFolder(tree.Path("A"));
    EXPECT_EQ(package.Library().GetSize(), 0);
    EXPECT_TRUE(package.Unlisted().Empty());
    package.Scan();
    EXPECT_EQ(package.Library().GetSize(), 2);
    package.SetFolder({});
    EXPECT_FALSE(package.Holds(tree.Path("A/CAR01_20150612_093000/1/CAR01_20150612093001_1.ts")));
    EXPECT_EQ(package.Library().GetSize(), 0);
}

} // namespace
