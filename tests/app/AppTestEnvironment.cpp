// The shell tests, and the programs they start, use private settings, data,
// home and temporary folders.

#include "support/PrivateUserFolders.h"

namespace {

const qvvtest::PrivateUserFolders g_userFolders;

} // namespace
