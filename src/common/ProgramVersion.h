#pragma once

// The program's version, as the build names it (the project version).
inline constexpr const char* kProgramVersion = QVV_VERSION;
