#pragma once

#include "audit/CAuditLogFile.h"
#include "common/CSortedArray.h"
#include "library/CVideoDirectory.h"
#include "library/UnlistedFiles.h"

#include <memory>
#include <string>

// One recording event: its camera folders (in the order they were added),
// its audit log and its display name.
class ParentFolder {
  public:
    CSortedArray<std::unique_ptr<CVideoDirectory>> m_arrDirectories;
    CAuditLogFile m_auditLogFile; // path "" and not loaded when the event has none
    std::string m_strName;        // e.g. "CAR12 / Imported On: 2015-06-12"
    bool m_bNameSet = false;
    // The files of the event's folder tree that its cameras do not list
    // (known files such as metadata and audit logs aside), each with why.
    UnlistedFiles m_unlisted;

    ParentFolder() = default;
    // The directories refer back to this object, so it stays where it was made.
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;

    // Takes the directory over. One without videos is dropped at once; the
    // first one kept names the event from its first video.
    void AddDirectory(std::unique_ptr<CVideoDirectory> directory);

    std::string GetName() const { return m_strName; }

    // The display name for a video file name of the form
    // prefix_YYYYMMDD..._rest.ext: "prefix / Imported On: YYYY-MM-DD". With
    // fewer than three underscore-separated tokens the date is left out; a
    // date token shorter than eight characters gives the slices it has.
    static std::string MakeEventName(const std::string& piece);

  private:
    static std::string NamePieceOf(const CVideoDirectory& directory);
};
