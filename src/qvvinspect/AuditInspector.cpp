/*
 * Writes one line to err and returns kExitInputError, whatever the arguments.
 */
#include "qvvinspect/Inspectors.h"

#include <ostream>

int InspectAudit(const std::string&, const std::optional<std::string>&, bool, bool, std::ostream&,
                 std::ostream& err)
{
    err << "qvvinspect: the audit view is not built yet\n";
    return kExitInputError;
}
