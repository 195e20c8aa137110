// A report printed for an event of a package is entered in its disclosure
// record: those go to a private data folder, never the real user's.

#include "support/PrivateDataFolder.h"

namespace {

const qvvtest::PrivateDataFolder g_dataFolder;

} // namespace
