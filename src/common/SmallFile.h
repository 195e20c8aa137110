#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What reading a small file gave: its bytes, or why there are none. Each
// caller words the reason in its own terms.
struct SmallFile {
    enum class Outcome {
        read,       // strContent holds the bytes
        notOpened,  // nError says why (ELOOP: a link where none is followed)
        notRegular, // a folder, a FIFO, a device
        tooLarge,   // nSize: the size the file had when opened; 0 when it grew past the limit as it was read
        notRead,    // nError says why
    };
    Outcome outcome = Outcome::notOpened;
    int nError = 0;
    std::uint64_t nSize = 0;
    std::string strContent;

    bool IsRead() const { return outcome == Outcome::read; }
    // Why there are no bytes, said of the file ("it is a link"), with the
    // caller's words for a file past its limit; empty once read.
    std::string Reason(const std::string& strTooLarge) const;
};

// Reads the whole of a regular file of at most nMaxBytes, through a
// CFileDescriptor opened for reading (never waiting for a FIFO's writer);
// nExtraFlags as OpenForReading takes them (O_NOFOLLOW). Memory stays
// within the limit whatever the file's header or size says.
SmallFile ReadSmallFile(const std::string& strPath, std::size_t nMaxBytes, int nExtraFlags = 0);

// Up to nBytes from the start of the file, whatever kind of file it is (an
// empty read of a FIFO without a writer gives no bytes).
SmallFile ReadFileStart(const std::string& strPath, std::size_t nBytes);
