#pragma once

#include <string>
#include <string_view>

// A name or label as the text output shows it on a terminal. Folder names and
// metadata labels may hold anything: a line break would forge extra lines of
// the report and an escape character would drive the terminal. Control
// characters (C0, DEL and the C1 range), bytes that are not valid UTF-8 and
// the backslash itself are shown escaped as `ls -b` shows them ("\n", "\t",
// "\033", "\\"); so are the bidirectional controls, byte by byte
// ("\342\200\256" for U+202E), which would turn the text after them around.
// All other text, including non-ASCII letters, is kept.
std::string TerminalText(std::string_view text);
