#pragma once

#include <string>

// Small pieces of text about files that error messages are made of.

// The folder that holds a file path: "." for a bare name, "/" for a name at
// the root. The path is taken as written; nothing is resolved.
std::string FolderOf(const std::string& strPath);

// The system's text for an errno value ("No such file or directory"); for
// EFBIG, "the file-size limit was reached".
std::string ErrorText(int nError);
