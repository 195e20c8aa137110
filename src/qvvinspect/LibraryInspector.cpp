/*
 * Writes one line to err and returns kExitInputError for any input.
 */
#include "qvvinspect/Inspectors.h"

#include <ostream>

int InspectLibrary(const std::string&, bool, std::ostream&, std::ostream& err)
{
    err << "qvvinspect: the library view is not built yet\n";
    return kExitInputError;
}
