/*
 * Writes the whole line to standard error, looping until short writes have sent every byte.
 */
#include "engine/DebugOutput.h"

#include <unistd.h>

void WriteDebugOutput(std::string_view line)
{
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        // On a failed or empty write the rest of the line is dropped.
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
