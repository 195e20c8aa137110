// The player tests use private settings and data folders.

#include "support/PrivateUserFolders.h"

namespace {

const qvvtest::PrivateUserFolders g_userFolders;

} // namespace
