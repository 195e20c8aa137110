#pragma once

#include <string>

// Registration of the package marker type ".qvplayer" with the desktop, as
// freedesktop.org files under $XDG_DATA_HOME (default ~/.local/share): the
// MIME type application/x-qvplayer and the desktop entry that opens such a
// file with this program. Needs no display and shows nothing; failures are
// not reported.

// Writes both files for the running program file; when either changed, asks
// the desktop databases to pick the change up.
void RegisterFileType();
// The same for a given program path. Returns the number of files written.
int RegisterFileType(const std::string& strProgramPath);

// Makes the file `strPath` hold exactly `strContent`, writing only when its
// content differs. The new content goes to a temporary file beside it that
// replaces the old one whole, so the file is never seen half written.
// Returns true when the file was written.
bool SetClassesKeyValue(const std::string& strPath, const std::string& strContent);

// The folder the files go under: $XDG_DATA_HOME, or ~/.local/share.
std::string RegistrationDataFolder();
std::string MimePackagePath();
std::string DesktopEntryPath();

// The file contents, for a given program path.
std::string MimePackageText();
std::string DesktopEntryText(const std::string& strProgramPath);

// One argument of a desktop entry's Exec line, quoted by the Desktop Entry
// rules when it holds a reserved character, with "%" doubled.
std::string QuoteExecArgument(const std::string& strArgument);
