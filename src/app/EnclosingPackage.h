#pragma once

#include <string>

// The package a video opened on its own lies in: the nearest folder above
// it (its own folder first) that holds a ".qvplayer" marker or a checksum
// list. Only the folders' names are looked at, nothing is opened. Empty when
// no folder up to the root holds either.
std::string EnclosingPackageFolder(const std::string& strVideoPath);

// Whether a file's name is one of a video the library lists (".ts", ".mp4",
// ".avi", ".mpg", ".asx", ".wmv", in any letter case): only a video opens
// the package it lies in.
bool IsVideoName(const std::string& strPath);
