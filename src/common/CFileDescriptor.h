#pragma once

#include <string>

// An open file descriptor, closed with this object. The one owner of a
// descriptor in the program: whatever opens a file with the system's calls
// hands the number to one of these at once, so every way out of the code
// that follows closes it. The exceptions are a number handed straight to a
// library that closes it itself (a picture codec's stream) and the pipe a
// signal handler writes to, which lives as long as the program. A small
// file read whole goes through ReadSmallFile (common/SmallFile.h). Moving
// hands the descriptor on; it is never copied. A negative number holds
// nothing (IsOpen() is false).
class CFileDescriptor {
  public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int nFile) noexcept : m_nFile(nFile) {}
    ~CFileDescriptor();
    CFileDescriptor(CFileDescriptor&& other) noexcept;
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept;
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    // Opens a file for reading only. The opening never waits for a writer
    // (a FIFO named like the file cannot stall the caller) and never makes
    // a terminal the program's own. nExtraFlags adds flags such as
    // O_NOFOLLOW. errno tells why when the result is not open.
    static CFileDescriptor OpenForReading(const std::string& strPath, int nExtraFlags = 0);

    int get() const { return m_nFile; }
    bool IsOpen() const { return m_nFile >= 0; }

    // Closes the descriptor now. 0, or the errno of a failed close (data
    // that could not be written shows only here); either way the object
    // then holds nothing.
    int Close();
    // Closes what is held and takes nFile in its place.
    void Reset(int nFile = -1);

  private:
    int m_nFile = -1;
};
