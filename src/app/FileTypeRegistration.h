#pragma once

#include <string>

// Registration of the package marker type ".qvplayer" with the desktop, as
// freedesktop.org files under $XDG_DATA_HOME (default ~/.local/share): the
// MIME type application/x-qvplayer and the desktop entry that opens such a
// file with this program. Needs no display and shows no window.

// Writes both files for the running program file; when either changed, asks
// the desktop databases to pick the change up. Returns the run's exit
// status: 0, or 1 after a line on standard error naming what failed.
int RegisterFileType();
// The same for a given program path. Returns the number of files written,
// or -1 (and *pError, when given, says why) when one could not be written.
int RegisterFileType(const std::string& strProgramPath, std::string* pError = nullptr);

// Makes the file `strPath` hold exactly `strContent`, writing only when its
// content differs. The new content goes to a temporary file beside it that
// replaces the old one whole, so the file is never seen half written.
// Returns true when the file was written; false when it already held that
// content, or when it could not be written (then *pError, when given, names
// the file and the reason).
bool SetClassesKeyValue(const std::string& strPath, const std::string& strContent,
                        std::string* pError = nullptr);

// The folder the files go under: $XDG_DATA_HOME, or ~/.local/share; empty
// when neither variable holds an absolute path.
std::string RegistrationDataFolder();
std::string MimePackagePath();
std::string DesktopEntryPath();

// The file contents, for a given program path.
std::string MimePackageText();
std::string DesktopEntryText(const std::string& strProgramPath);

// One argument of a desktop entry's Exec line, quoted by the Desktop Entry
// rules when it holds a reserved character, with "%" doubled.
std::string QuoteExecArgument(const std::string& strArgument);
