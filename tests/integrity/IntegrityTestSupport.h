#pragma once

// The integrity tests build their packages in a TempFolder.

#include "support/TempFolder.h"

#include <string>

using qvvtest::ReadFile;
using qvvtest::TempFolder;

// A content of `size` bytes that differs from block to block.
inline std::string PatternContent(std::size_t size)
{
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    return content;
}
