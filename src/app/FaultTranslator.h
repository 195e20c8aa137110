#pragma once

#include <cstddef>
#include <cstdint>

// Writes one line to the debug output when the main thread faults (invalid
// memory access, bus error, illegal instruction, arithmetic fault), then
// lets the fault end the process as it would have without the handler.
// Installed once, on the main thread, before any other thread starts.
void InstallFaultTranslator();

// The line for one fault, as the handler writes it: "!Access violation at
// 0x%.8x\n" and its siblings. Formats into `buffer` without allocating (it
// runs inside a signal handler) and returns the length written.
std::size_t FormatFaultLine(int nSignal, std::uintptr_t nAddress, bool bStackOverflow, char* buffer,
                            std::size_t nSize);
