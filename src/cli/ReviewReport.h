#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// Writes the printed review of a package (its markers kept for this user,
// the marked frames' pictures decoded from the package) to a PDF file,
// replacing it only once the whole report is written; never into the
// package. The reviewer is the user's name unless given. The report is
// entered in the package's disclosure record unless bRecord is false. Exit
// status 0, 1 when the output cannot be written, 2 when the package or its
// review cannot be read.
int WriteReviewReport(const std::string& packageDir, const std::string& outFile,
                      const std::optional<std::string>& reviewer, std::ostream& out, std::ostream& err,
                      bool bRecord = true);
