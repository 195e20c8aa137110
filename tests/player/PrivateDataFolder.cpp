// Outputs the tests make are entered in disclosure records: those go to a
// private data folder, never the real user's.

#include "support/PrivateDataFolder.h"

namespace {

const qvvtest::PrivateDataFolder g_dataFolder;

} // namespace
