#pragma once

#include "library/ReviewIdentity.h"

#include <atomic>
#include <string>

// Reads what recognises a package (library/ReviewIdentity.h): its checksum
// list's SHA-256, or its files' paths and sizes.
ReviewIdentity PackageReviewIdentity(const std::string& packageDir);

// What recognises one video opened outside any package: its own SHA-256, so
// its markers are found again wherever a copy of it lies. The review is
// then of that one video.
ReviewIdentity VideoReviewIdentity(const std::string& videoPath, const std::atomic<bool>* cancel = nullptr);
