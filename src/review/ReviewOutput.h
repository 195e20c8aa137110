#pragma once

#include <string>

// Writes an output of the review (exported markers) to strDestination, whole
// or not at all, by the rules of every output of the program: never inside
// the package folder (by whatever path or link), a link at the destination
// is replaced and never followed, and a FIFO, a device or a folder there is
// refused. Empty on success, else why nothing was written.
std::string WriteReviewOutput(const std::string& strDestination, const std::string& strContent,
                              const std::string& strPackageDir);
