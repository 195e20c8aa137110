// The audit log reader and the grid's row model over every display filter:
// any file is read without a crash, a hang or a leak; a log counted as read
// holds only times the view can show; every row the model lays out gives
// its texts.

#include "FuzzInputFile.h"

#include "audit/CAuditLog.h"
#include "audit/CAuditRowModel.h"
#include "audit/CDisplayFilterList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static FuzzInputFile file(".qvva");
    CAuditLog log;
    const bool bLoaded = log.Load(file.Hold(pData, nSize));
    if (bLoaded != log.IsLoaded())
        std::abort();

    for (int nFilter = 0; nFilter < CDisplayFilterList::kLabelCount; ++nFilter) {
        log.SetFilter(CDisplayFilterList::GetActionKey(nFilter));
        if (bLoaded) {
            for (int nEntry = 0; nEntry < log.GetEntryCount(); ++nEntry)
                if (!log.GetEntryTime(nEntry).IsValid())
                    std::abort(); // "Invalid DateTime" in a log counted as read
        }
        for (const bool bPrinting : {false, true}) {
            CAuditRowModel model;
            if (!model.Populate(log, bPrinting))
                continue;
            std::size_t nTextBytes = 0;
            for (int nRow = 0; nRow < model.GetRowCount(); ++nRow) {
                const CAuditRow row = model.GetRow(nRow);
                nTextBytes += row.m_strText.size() + row.m_strAction.size() + row.m_strTime.size() +
                              row.m_strUser.size() + row.m_strUser2.size();
                if (row.m_kind == AuditRowKind::entry && bLoaded && row.m_strTime == "Invalid DateTime")
                    std::abort();
                if (model.GetRowHeight(nRow) <= 0)
                    std::abort();
            }
            for (const int nHeading : model.GetHeadingRows()) {
                if (model.GetGroupEnd(nHeading) < nHeading)
                    std::abort();
                model.SetGroupOpen(nHeading, !model.IsGroupOpen(nHeading));
            }
            model.FlipExpansion();
            for (int nRow = 0; nRow < model.GetRowCount(); ++nRow)
                nTextBytes += model.IsRowHidden(nRow) ? 0 : 1;
            // Keeps the texts from being optimised away.
            if (nTextBytes == static_cast<std::size_t>(-1))
                std::abort();
        }
    }
    return 0;
}
