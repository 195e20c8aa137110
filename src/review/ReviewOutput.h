#pragma once

#include <string>

// Why no output of the review may go to strDestination: it lies inside the
// package folder (by whatever path or link) or inside a folder above it that
// holds a package marker or a checksum list (COutputGuard). Empty when it may.
std::string ReviewOutputRefusal(const std::string& strDestination, const std::string& strPackageDir);

// Writes an output of the review (exported markers) to strDestination, whole
// or not at all, by the rules of every output of the program: never where
// ReviewOutputRefusal refuses, a link at the destination
// is replaced and never followed, and a FIFO, a device or a folder there is
// refused. Empty on success, else why nothing was written.
std::string WriteReviewOutput(const std::string& strDestination, const std::string& strContent,
                              const std::string& strPackageDir);
