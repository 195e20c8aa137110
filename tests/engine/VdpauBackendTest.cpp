// Where the VDPAU decoder is left out of the engine's choice: only on a
// machine without any backend of the VDPAU library, and never in debug mode.

#include "engine/VdpauBackend.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(VdpauBackend, ABackendLibraryInAnyFolderOrADriverPathCounts)
{
    struct Case {
        std::vector<std::string> arrFiles;
        const char* strDriverPath;
        bool bHas;
    };
    const Case arrCases[] = {
        {{}, nullptr, false},
        // The library itself and its tracing layer are no backends.
        {{"lib/libvdpau.so.1", "lib/vdpau/libvdpau_trace.so.1", "lib/vdpau/libvdpau_trace.so.1.0.0"},
         nullptr,
         false},
        {{"lib/libvdpau_.so", "lib/libvdpau_nvidiaso", "lib/libvdpau_x.sox"}, nullptr, false},
        {{"lib/vdpau/libvdpau_trace.so.1", "lib/vdpau/libvdpau_radeonsi.so.1.0.0"}, nullptr, true},
        {{"lib/vdpau/libvdpau_nvidia.so.1"}, nullptr, true},
        // The loader's fallback: the plain name in a library folder.
        {{"lib/libvdpau_nvidia.so"}, nullptr, true},
        {{"lib/vdpau/libvdpau_trace.so.1"}, "/opt/vdpau", true},
        {{}, "", false},
    };
    for (const Case& c : arrCases) {
        qvvtest::TempFolder folder;
        folder.Folder("lib/vdpau");
        for (const std::string& strFile : c.arrFiles)
            folder.File(strFile);
        EXPECT_EQ(HasVdpauBackend({folder.Path("missing"), folder.Path("lib/vdpau"), folder.Path("lib")},
                                  c.strDriverPath),
                  c.bHas)
            << (c.arrFiles.empty() ? std::string("no files") : c.arrFiles.back());
    }
}

TEST(VdpauBackend, TheDecoderIsLeftOutOnlyWithoutABackendAndOutsideDebugMode)
{
    EXPECT_EQ(HardwareDecodingOption(true), "");
    EXPECT_EQ(HardwareDecodingOption(false), HasVdpauBackend() ? "" : ":avcodec-hw=vaapi");
}
