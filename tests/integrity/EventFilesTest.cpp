/*
 * These tests cover ListEventFiles on each event that LoadVideoLibrary finds in a package. It
 * lists the event's videos, its audit log and the metadata files its videos use, each tagged with
 * its kind. Other files in the event folder, such as notes.txt, are left out.
 */
#include "integrity/EventFiles.h"
#include "library/VideoLibrary.h"

#include "IntegrityTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Cuts the package root and the slash after it from each path, so the expected lists can name
// files relative to the package.
std::vector<std::pair<std::string, EventFileKind>> Listed(const ParentFolder& event,
                                                          const TempFolder& package)
{
    std::vector<std::pair<std::string, EventFileKind>> listed;
    for (const EventFile& file : ListEventFiles(event))
        listed.emplace_back(file.path.substr(package.Root().size() + 1), file.kind);
    return listed;
}

TEST(EventFiles, VideosAuditLogAndTheMetadataTheVideosUse)
{
    TempFolder package;
    package.File("FLAT_20150611_1/FLAT_20150611_0001.mp4", "v1");
    package.File("FLAT_20150611_1/FLAT_20150611_0002.mp4", "v2");
    package.File("FLAT_20150611_1/metadata.xml", "<m/>");
    package.File("FLAT_20150611_1/FLAT.qvva", "<qvva/>");
    // Camera 1 has its own metadata, camera 2 uses the one above it.
    package.File("CAR12_20150612_1/Cameras/1/CAR12_20150612_0001.mp4", "c1");
    package.File("CAR12_20150612_1/Cameras/1/own.xml", "<m/>");
    package.File("CAR12_20150612_1/Cameras/2/CAR12_20150612_0002.mp4", "c2");
    package.File("CAR12_20150612_1/Cameras/shared.xml", "<m/>");
    package.File("CAR12_20150612_1/notes.txt", "not evidence of the event's files");

    VideoLibrary library;
    LoadVideoLibrary(package.Root(), library);
    ASSERT_EQ(library.GetSize(), 2);
    using Files = std::vector<std::pair<std::string, EventFileKind>>;
    // In the expected order, videos come before the audit log and metadata comes last. Camera 1's
    // own.xml is listed for camera 1's video, and Cameras/shared.xml for camera 2, which has no
    // file of its own.
    EXPECT_EQ(Listed(*library[0], package),
              (Files{{"CAR12_20150612_1/Cameras/1/CAR12_20150612_0001.mp4", EventFileKind::video},
                     {"CAR12_20150612_1/Cameras/2/CAR12_20150612_0002.mp4", EventFileKind::video},
                     {"CAR12_20150612_1/Cameras/1/own.xml", EventFileKind::metadata},
                     {"CAR12_20150612_1/Cameras/shared.xml", EventFileKind::metadata}}));
    // This event has no camera folders, so its metadata.xml and FLAT.qvva sit beside the videos.
    EXPECT_EQ(Listed(*library[1], package),
              (Files{{"FLAT_20150611_1/FLAT_20150611_0001.mp4", EventFileKind::video},
                     {"FLAT_20150611_1/FLAT_20150611_0002.mp4", EventFileKind::video},
                     {"FLAT_20150611_1/FLAT.qvva", EventFileKind::auditLog},
                     {"FLAT_20150611_1/metadata.xml", EventFileKind::metadata}}));
}

} // namespace
