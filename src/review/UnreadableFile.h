#pragma once

#include <string>

// A file of the user's that cannot be read as what it should hold (a review,
// a disclosure record, a package's redaction regions) is never written over:
// it is moved to a free name beside it, "PATH.unreadable-20261214T054123Z"
// (then "-2", "-3", ...), so an earlier one set aside is never replaced.
// Returns the name it now has; empty when it could not be moved, and it is
// then left as it is.
std::string MoveUnreadableAside(const std::string& strPath);
