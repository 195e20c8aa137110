/*
 * Keeps one recording's redaction plan in its own file. RecordingIdentity derives the key from the
 * package identity and a hash of where the recording lies in the package. The constructor loads
 * the file through CKeptFile, and Keep writes the plan with the package identity placed in front.
 * Loading checks the package member with a general JSON parse before the full plan parse, and any
 * file it rejects is set aside rather than overwritten.
 */
#include "review/CKeptRedactions.h"

#include "common/FileSystemText.h"
#include "common/JsonText.h"
#include "common/SmallFile.h"
#include "integrity/CSha256.h"
#include "redact/PlanJson.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace {

// Why the text is no regions of this package; empty when it is, with them in
// plan.
std::string ReadKept(const std::string& strText, const std::string& strIdentity, CRedactionPlan& plan)
{
    std::string strWhy;
    const std::optional<PlanJson> document = PlanJson::Parse(strText, strWhy);
    if (!document)
        return strWhy;
    // A document that is not an object, or has no string "package" member, is refused before the
    // plan parser runs.
    const PlanJson* pPackage =
        document->kind == PlanJson::Kind::object ? document->Member("package") : nullptr;
    if (pPackage == nullptr || pPackage->kind != PlanJson::Kind::string)
        return "it names no package";
    if (pPackage->strValue != strIdentity)
        return "it holds the regions of another package";
    std::optional<CRedactionPlan> read = CRedactionPlan::Parse(strText, strWhy);
    if (!read)
        return strWhy;
    // The plan is touched only on success, so a rejected file leaves the caller's plan as it was.
    plan = std::move(*read);
    return {};
}

} // namespace

std::string CKeptRedactions::RecordingIdentity(const std::string& strPackageIdentity,
                                               const std::string& strPackageFolder, const std::string& strRecording)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The error code keeps absolute() from throwing; both paths are normalised lexically so
    // "a/./b" and "a/b" give one key.
    const fs::path recording = fs::absolute(strRecording, error).lexically_normal();
    std::string strRelative = recording.filename().string();
    // Example: folder "/p" and recording "/p/cam1/v.mp4" give "cam1/v.mp4"; a recording outside
    // the folder yields a path starting with "..", so only its name "v.mp4" is hashed.
    if (!strPackageFolder.empty()) {
        const fs::path relative = recording.lexically_relative(fs::absolute(strPackageFolder, error).lexically_normal());
        if (!relative.empty() && *relative.begin() != "..")
            strRelative = relative.generic_string();
    }
    // Only the first 16 characters of the digest text are kept, joined to the package identity by
    // a hyphen.
    return strPackageIdentity + "-" + CSha256::OfText(strRelative).substr(0, 16);
}

std::string CKeptRedactions::PathFor(const std::string& strFolder, const std::string& strIdentity)
{
    return strFolder + "/" + strIdentity + ".redactions.json";
}

CKeptRedactions::CKeptRedactions(std::string strFolder, std::string strIdentity)
    : m_strIdentity(std::move(strIdentity)),
      m_file(strFolder, PathFor(strFolder, m_strIdentity),
             {"redaction regions file", "a new one", "regions made now are not kept"})
{
    Load();
}

void CKeptRedactions::Load()
{
    if (!m_file.Exists())
        return; // none made yet, or not to be touched
    // The read is capped at the plan's byte limit and does not go through a link at the path.
    const SmallFile file = ReadSmallFile(m_file.Path(), CRedactionPlan::kMaxBytes, O_NOFOLLOW);
    const std::string strWhy =
        file.IsRead()
            ? ReadKept(file.strContent, m_strIdentity, m_plan)
            : file.Reason("it is larger than " + std::to_string(CRedactionPlan::kMaxBytes >> 20) + " MiB");
    if (!strWhy.empty())
        m_file.SetAside(strWhy);
}

bool CKeptRedactions::Keep(CRedactionPlan plan)
{
    m_strError.clear();
    // The plan's own form, with the package it belongs to in front.
    const std::string strPlan = plan.Text();
    if (!m_file.Write("{\"package\": " + JsonQuote(m_strIdentity) + ",\n " + strPlan.substr(1), m_strError))
        return false;
    m_plan = std::move(plan);
    return true;
}
