/*
 * Builds what the player is given: a library video brings the channel names its scan read, and any
 * other file gets them by loading the metadata of its parent folder into a scratch CVideoFile.
 */
#include "library/CPlayItem.h"

#include "library/CVideoFile.h"

#include <filesystem>

CPlayItem CPlayItem::FromVideo(const CVideoFile& video)
{
    return {video.GetFullPath(), {video.GetAudioLeft(), video.GetAudioRight()}};
}

CPlayItem CPlayItem::FromFile(const std::string& strPath)
{
    CVideoFile video;
    video.LoadMetadata(std::filesystem::path(strPath).parent_path().string());
    return {strPath, {video.GetAudioLeft(), video.GetAudioRight()}};
}
