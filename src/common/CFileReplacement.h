#pragma once

#include "common/CFileDescriptor.h"

#include <sys/types.h>

#include <string>

// Puts a new file in place of a destination in one step: the content is
// written to a temporary file in the destination's folder, and only a
// complete file is renamed over the destination. The destination is never
// seen half written, and a failed write leaves the folder as it was.
//
// The destination's name is replaced, never what it refers to: an existing
// link is replaced as a link (its target is not touched), and a destination
// that exists and is neither a regular file nor a link (a folder, a FIFO, a
// device) is refused. The temporary name is short ("<folder>/.qvv-<pid>-XXXXXX",
// WorkFiles.h), so a destination name as long as the system allows still
// works, and the work files of a killed run are removed by the next one.
class CFileReplacement {
  public:
    // Opens the temporary file with the given permissions; Error() tells
    // why when IsOpen() is false.
    explicit CFileReplacement(std::string strDestination, mode_t nMode);
    // Removes the temporary file unless Commit() put it in place.
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    // The temporary file, open for writing; the object keeps it.
    int Descriptor() const { return m_file.get(); }
    // Writes all of strContent; false on a write error.
    bool Write(const std::string& strContent);

    // Flushes the file to disk, closes it and renames it over the
    // destination. False (and Error() set) when any step fails; the
    // destination is then as it was.
    bool Commit();

    const std::string& Destination() const { return m_strDestination; }
    const std::string& Error() const { return m_strError; }

    // Empty when strDestination may be replaced; otherwise why not.
    static std::string RefusalReason(const std::string& strDestination);

  private:
    void Discard();

    std::string m_strDestination;
    std::string m_strTemporary;
    std::string m_strError;
    CFileDescriptor m_file;
};
