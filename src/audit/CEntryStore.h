#pragma once

#include "audit/CAuditEntry.h"
#include "audit/CGroupKeyIndex.h"
#include "audit/DateTimeValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The entries a log has filed, by position, packed: a log is kept for the
// whole run and may hold millions of entries, so an entry costs a fixed
// record of 48 bytes plus the bytes of the texts that differ from a new
// entry's, instead of ten strings. Action and event texts are kept once each
// and numbered (the log groups and orders by them); the other texts are kept
// with every entry. A copy is deep.
class CEntryStore {
  public:
    using Texts = std::array<std::string_view, kEntryFieldCount>;
    // The texts of a new entry.
    static Texts DefaultTexts();

    // The numbers of the view and modification action texts.
    static constexpr std::uint32_t kViewText = 0;
    static constexpr std::uint32_t kModificationText = 1;

    CEntryStore();
    CEntryStore(const CEntryStore& other);
    CEntryStore(CEntryStore&&) noexcept = default;
    CEntryStore& operator=(const CEntryStore& other);
    CEntryStore& operator=(CEntryStore&&) noexcept = default;
    ~CEntryStore() = default;

    int GetSize() const { return m_nSize; }
    // Room for this many bytes of texts, so reading a file of that size does
    // not move them.
    void ReserveText(std::size_t bytes) { m_text.reserve(bytes); }

    // Appends an entry; returns its position.
    int Add(const Texts& texts, const DateTimeValue& time);
    int Add(const CAuditEntry& entry);
    CAuditEntry Get(int position) const;
    // One text of an entry, without making the entry; valid until the next Add.
    std::string_view GetText(int position, EntryField field) const;

    // The time of an entry as its seconds (DateTimeValue::GetTotalSeconds)
    // and whether it is valid, for ordering without making the value.
    long long GetSeconds(int position) const { return Record(position).seconds; }
    bool IsTimeValid(int position) const { return Record(position).status == DateTimeValue::Status::valid; }
    std::uint32_t GetAction(int position) const { return Record(position).texts[Index(EntryField::action)]; }
    std::uint32_t GetEvent(int position) const { return Record(position).texts[Index(EntryField::event)]; }
    DateTimeValue GetTime(int position) const;

    // The number of an action or event text, the text made known first when new.
    std::uint32_t Intern(std::string_view text);
    // The number of a known text, or -1.
    int FindInterned(std::string_view text) const;
    std::string_view GetInterned(std::uint32_t number) const
    {
        const std::uint32_t begin = number == 0 ? 0 : m_internedEnds[number - 1];
        return {m_internedText.data() + begin, m_internedEnds[number] - begin};
    }
    std::uint32_t GetInternedCount() const { return static_cast<std::uint32_t>(m_internedEnds.size()); }
    // The byte-wise rank of every known text, by number.
    std::vector<std::uint32_t> RankInterned() const;

  private:
    // Where a text member is the new entry's text.
    static constexpr std::uint32_t kDefault = 0xFFFFFFFF;

    struct Packed {
        long long seconds;
        // Offsets in m_text (kDefault for the default text), except the
        // action and the event, which are numbers of known texts.
        std::uint32_t texts[kEntryFieldCount];
        DateTimeValue::Status status;
    };
    static constexpr int Index(EntryField field) { return static_cast<int>(field); }

    static constexpr int kBlockBits = 10;
    static constexpr int kBlockSize = 1 << kBlockBits;
    const Packed& Record(int position) const
    {
        return m_blocks[static_cast<std::size_t>(position) >> kBlockBits]
                       [static_cast<std::size_t>(position) & (kBlockSize - 1)];
    }

    // Appends a text, its length first; returns its offset.
    std::uint32_t AppendText(std::string_view text);
    std::string_view TextAt(std::uint32_t offset) const;

    // Every block but the last is full: adding a record never moves the
    // others, so the records of a large file are never held twice.
    std::vector<std::unique_ptr<Packed[]>> m_blocks;
    int m_nSize = 0;
    std::vector<char> m_text;
    // The known action and event texts side by side, apart from the others:
    // they are looked up for every entry filed. Text n ends at m_internedEnds[n].
    std::string m_internedText;
    std::vector<std::uint32_t> m_internedEnds;
    CGroupKeyIndex m_internIndex;
};
