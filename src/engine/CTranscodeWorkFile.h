#pragma once

#include "common/CFileDescriptor.h"

#include <sys/types.h>

#include <string>

// The new file a transcode writes beside its destination, until it replaces
// the destination. While this object holds it, the file is open and locked
// (an advisory lock, which the engine's own writes do not notice), so a later
// run into the same folder can tell a work file whose run still goes on from
// one whose run was killed. The file goes with this object unless it was
// moved into place.
class CTranscodeWorkFile {
  public:
    // Every work file's name: this, then six random characters.
    static constexpr const char* kPrefix = ".qvv-transcode-";

    CTranscodeWorkFile() = default;
    ~CTranscodeWorkFile() { Remove(); }
    CTranscodeWorkFile(const CTranscodeWorkFile&) = delete;
    CTranscodeWorkFile& operator=(const CTranscodeWorkFile&) = delete;

    // Makes a new, empty, locked work file in the folder with the given
    // permissions; false with errno set when it cannot be made.
    bool Create(const std::string& strFolder, mode_t nMode);
    // The work file's path; empty when there is none.
    const std::string& Path() const { return m_strPath; }
    // Renames the work file over the destination, after which it is no work
    // file any more; false with errno set when the rename failed.
    bool MoveTo(const std::string& strDestination);
    // Removes the work file, if there is one.
    void Remove();

    // Removes the work files in the folder whose run has ended without
    // removing them (no process holds their lock); returns how many went.
    // Only regular files of this user are touched.
    static int RemoveAbandoned(const std::string& strFolder);

  private:
    void Release();

    std::string m_strPath;
    CFileDescriptor m_file; // open and locked while m_strPath names a work file
};
