#pragma once

#include <string>

// The package a video opened on its own lies in: the nearest folder above
// it (its own folder first) that holds a ".qvplayer" marker or a checksum
// list. Only the folders' names are looked at, nothing is opened. Empty when
// no folder up to the root holds either.
std::string EnclosingPackageFolder(const std::string& strVideoPath);
