#pragma once

#include <string>
#include <vector>

// The registration of ".qvplayer" that an installed package brings: the same
// desktop entry and MIME package as `-INSTALL` writes per user, under one of
// the system's data folders ($XDG_DATA_DIRS, default /usr/local/share and
// /usr/share). Having the same names, a user's copy shadows the system's one
// instead of competing with it for the file type.

// The system's data folders, in the order the desktop searches them.
std::vector<std::string> SystemDataFolders();

// Whether the first system desktop entry of that name runs this program
// (its Exec program resolves to the same file as `strProgramPath`) and a
// system MIME package defines the type. Then a per-user copy would only
// repeat it, and stay behind naming a removed program when the package goes.
bool SystemRegistrationRunsProgram(const std::string& strProgramPath);

// The program of a desktop entry's Exec line: its first argument, with the
// Desktop Entry rules' escapes and quotes undone; empty when the line is
// malformed.
std::string ExecProgram(const std::string& strExecValue);
