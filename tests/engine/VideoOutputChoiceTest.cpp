// The plain X11 output is asked for only where no graphics device could
// render the engine's OpenGL output.

#include "engine/VideoOutputChoice.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(VideoOutputChoice, ARenderNodeThisUserMayOpenLeavesTheChoiceToTheEngine)
{
    const std::vector<std::string> arrPlain{"--gl=none", "--gles2=none"};
    struct Case {
        std::vector<std::string> arrFiles;
        bool bRenderNode;
    };
    const Case arrCases[] = {
        {{}, false},
        // A display card alone, or a name that only starts alike, renders nothing.
        {{"card0"}, false},
        {{"render"}, false},
        {{"card0", "renderD128"}, true},
        {{"renderD129"}, true},
    };
    for (const Case& c : arrCases) {
        qvvtest::TempFolder folder;
        folder.Folder("dri");
        for (const std::string& strFile : c.arrFiles)
            folder.File("dri/" + strFile);
        EXPECT_EQ(VideoOutputArguments(folder.Path("dri")),
                  c.bRenderNode ? std::vector<std::string>{} : arrPlain)
            << (c.arrFiles.empty() ? std::string("no files") : c.arrFiles.back());
    }
    qvvtest::TempFolder none;
    EXPECT_EQ(VideoOutputArguments(none.Path("missing")), arrPlain);

    // A node this user may not open does not count (root opens every node).
    if (::geteuid() != 0) {
        qvvtest::TempFolder folder;
        folder.Folder("dri");
        folder.File("dri/renderD128");
        ASSERT_EQ(::chmod(folder.Path("dri/renderD128").c_str(), 0), 0);
        EXPECT_EQ(VideoOutputArguments(folder.Path("dri")), arrPlain);
    }
}
