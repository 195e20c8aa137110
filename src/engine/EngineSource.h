#pragma once

#include <string_view>

// True when the text starts with a URL scheme and "://" (such as "file://"
// or "http://"): the engine opens such a text as a location. Anything else
// is a path in the file system and is opened as a path; given as a location
// the engine would misread it.
bool HasUrlScheme(std::string_view strSource);
