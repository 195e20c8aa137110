#pragma once

#include <string>

// Whether a folder shows itself as a package: it holds a package marker or
// a checksum list. Only such a folder is taken for the package unasked.
bool LooksLikePackage(const std::string& folder);

// The package a file lies in: the folder one or two above the file's folder
// (the file lies in its event folder or one below it) that looks like a
// package; empty when none does.
std::string PackageAboveFile(const std::string& file);
