#pragma once

#include <iosfwd>
#include <string>

// Status of --disclosures --check when an output has changed or is gone.
constexpr int kExitDisclosureChanged = 1;

// Lists the disclosure record of a package kept for this user, newest
// first; with bCheck each output is hashed again and its state said (status
// 1 when any has changed or is gone). Status 2 when the package or its
// record cannot be read; the record is read as it is, never moved aside.
int ListDisclosures(const std::string& packageDir, bool bJson, bool bCheck, std::ostream& out,
                    std::ostream& err);

// Says on err, line by line, why an output was not entered in the record or
// what was found in the record's place; nothing when msg is empty.
void ReportDisclosureProblem(const std::string& msg, std::ostream& err);
