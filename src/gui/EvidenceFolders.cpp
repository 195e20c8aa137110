/*
 * Merges two function-local static sources of evidence folders: first the fixed list a test sets,
 * then whatever the installed source returns at call time; with no source set only the test list
 * comes back.
 */
#include "gui/EvidenceFolders.h"

namespace {

QStringList& TestFolders()
{
    static QStringList s_arrFolders;
    return s_arrFolders;
}

std::function<QStringList()>& Source()
{
    static std::function<QStringList()> s_source;
    return s_source;
}

} // namespace

QStringList EvidenceFolders()
{
    QStringList arrFolders = TestFolders();
    if (Source())
        arrFolders << Source()();
    return arrFolders;
}

void SetEvidenceFoldersSource(std::function<QStringList()> source)
{
    Source() = std::move(source);
}

void SetEvidenceFoldersForTest(const QStringList& arrFolders)
{
    TestFolders() = arrFolders;
}
