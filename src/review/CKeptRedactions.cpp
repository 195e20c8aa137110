#include "review/CKeptRedactions.h"

#include "common/CFileReplacement.h"
#include "common/FileSystemText.h"
#include "common/JsonText.h"
#include "common/SmallFile.h"
#include "redact/PlanJson.h"
#include "review/UnreadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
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
    const PlanJson* pPackage =
        document->kind == PlanJson::Kind::object ? document->Member("package") : nullptr;
    if (pPackage == nullptr || pPackage->kind != PlanJson::Kind::string)
        return "it names no package";
    if (pPackage->strValue != strIdentity)
        return "it holds the regions of another package";
    std::optional<CRedactionPlan> read = CRedactionPlan::Parse(strText, strWhy);
    if (!read)
        return strWhy;
    plan = std::move(*read);
    return {};
}

} // namespace

std::string CKeptRedactions::PathFor(const std::string& strFolder, const std::string& strIdentity)
{
    return strFolder + "/" + strIdentity + ".redactions.json";
}

CKeptRedactions::CKeptRedactions(std::string strFolder, std::string strIdentity)
    : m_strFolder(std::move(strFolder)), m_strIdentity(std::move(strIdentity))
{
    m_strPath = PathFor(m_strFolder, m_strIdentity);
    Load();
}

void CKeptRedactions::Load()
{
    struct stat info {};
    if (::lstat(m_strPath.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            m_bBlocked = true;
            m_strProblem = "The redaction regions " + m_strPath + " cannot be looked at (" +
                           ErrorText(errno) + "); regions made now are not kept.";
        }
        return; // none made yet
    }
    const SmallFile file = ReadSmallFile(m_strPath, CRedactionPlan::kMaxBytes, O_NOFOLLOW);
    std::string strWhy;
    switch (file.outcome) {
    case SmallFile::Outcome::read:
        strWhy = ReadKept(file.strContent, m_strIdentity, m_plan);
        break;
    case SmallFile::Outcome::notOpened:
        strWhy = file.nError == ELOOP ? "it is a link" : ErrorText(file.nError);
        break;
    case SmallFile::Outcome::notRegular:
        strWhy = "it is not a regular file";
        break;
    case SmallFile::Outcome::tooLarge:
        strWhy = "it is larger than " + std::to_string(CRedactionPlan::kMaxBytes >> 20) + " MiB";
        break;
    case SmallFile::Outcome::notRead:
        strWhy = ErrorText(file.nError);
        break;
    }
    if (!strWhy.empty())
        KeepAside(strWhy);
}

void CKeptRedactions::KeepAside(const std::string& strWhy)
{
    const std::string strAside = MoveUnreadableAside(m_strPath);
    if (strAside.empty()) {
        m_bBlocked = true;
        m_strProblem = "The redaction regions " + m_strPath + " cannot be read (" + strWhy +
                       ") and could not be moved aside; they are left as they are, and regions made now are "
                       "not kept.";
        return;
    }
    m_strProblem = "The redaction regions " + m_strPath + " cannot be read (" + strWhy +
                   "). They were kept as " + strAside + " and new ones begun.";
}

std::string CKeptRedactions::TakeProblem()
{
    return std::exchange(m_strProblem, std::string());
}

bool CKeptRedactions::Keep(CRedactionPlan plan)
{
    m_strError.clear();
    if (m_bBlocked) {
        m_strError = "the redaction regions " + m_strPath + " are left as they were found";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(m_strFolder, error);
    if (error) {
        m_strError = m_strFolder + ": " + error.message();
        return false;
    }
    // The plan's own form, with the package it belongs to in front.
    const std::string strPlan = plan.Text();
    const std::string strText = "{\"package\": " + JsonQuote(m_strIdentity) + ",\n " + strPlan.substr(1);
    // The regions are the user's own: readable by the user alone.
    CFileReplacement file(m_strPath, 0600);
    if (!file.IsOpen() || !file.Write(strText) || !file.Commit()) {
        m_strError = m_strPath + ": " + file.Error();
        return false;
    }
    m_plan = std::move(plan);
    return true;
}
