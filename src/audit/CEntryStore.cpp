/*
 * Keeps entries as fixed records in blocks of kBlockSize, with their texts held apart. Action and
 * event texts are interned once into m_internedText, found again through a CGroupKeyIndex of their
 * hashes, and stored in a record as their numbers. Any other text equal to its field's default is
 * stored as kDefault; the rest are appended with a length prefix to m_text and stored as their
 * offsets. Get and GetText undo this field by field, and GetTime rebuilds the time from the stored
 * seconds and status.
 */
#include "audit/CEntryStore.h"

#include "audit/AuditActionKeys.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

CEntryStore::Texts CEntryStore::DefaultTexts()
{
    Texts texts;
    for (int field = 0; field < kEntryFieldCount; ++field)
        texts[static_cast<std::size_t>(field)] = CAuditEntry::DefaultText(static_cast<EntryField>(field));
    return texts;
}

CEntryStore::CEntryStore()
{
    // Interning these two first, in this order, gives them the numbers 0 and 1 that kViewText and
    // kModificationText name.
    Intern(kViewAction);
    Intern(kModificationAction);
}

CEntryStore::CEntryStore(const CEntryStore& other)
    : m_nSize(other.m_nSize), m_text(other.m_text), m_internedText(other.m_internedText),
      m_internedEnds(other.m_internedEnds), m_internIndex(other.m_internIndex)
{
    // A unique_ptr array cannot be copied, so each block is rebuilt and copied whole: kBlockSize
    // records, including the unused tail of the last block.
    m_blocks.reserve(other.m_blocks.size());
    for (const std::unique_ptr<Packed[]>& block : other.m_blocks) {
        m_blocks.push_back(std::make_unique<Packed[]>(kBlockSize));
        std::copy_n(block.get(), kBlockSize, m_blocks.back().get());
    }
}

CEntryStore& CEntryStore::operator=(const CEntryStore& other)
{
    if (this != &other) {
        // The copy is built before *this is touched, so if copying throws, this store keeps its
        // old contents.
        CEntryStore copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int CEntryStore::Add(const Texts& texts, const DateTimeValue& time)
{
    // The record is filled completely before any block is added, so a text that cannot be stored
    // throws before the entry gets a position.
    Packed record{};
    for (int field = 0; field < kEntryFieldCount; ++field) {
        const std::string_view text = texts[static_cast<std::size_t>(field)];
        const EntryField kind = static_cast<EntryField>(field);
        if (kind == EntryField::action || kind == EntryField::event)
            record.texts[field] = Intern(text);
        else
            record.texts[field] = text == CAuditEntry::DefaultText(kind) ? kDefault : AppendText(text);
    }
    record.seconds = time.GetTotalSeconds();
    record.status = time.GetStatus();

    // Size shifted by kBlockBits equals the block count only when every block is full, or when
    // there are none. Size 0 with no blocks adds the first block; size 1024 with one block adds a
    // second, and the record lands at slot 1024 & 1023 = 0.
    if (static_cast<std::size_t>(m_nSize) >> kBlockBits == m_blocks.size())
        m_blocks.push_back(std::make_unique<Packed[]>(kBlockSize));
    m_blocks.back()[static_cast<std::size_t>(m_nSize) & (kBlockSize - 1)] = record;
    // Returns the position before counting the new entry, so positions run 0, 1, 2 in the order
    // entries are added.
    return m_nSize++;
}

int CEntryStore::Add(const CAuditEntry& entry)
{
    Texts texts;
    for (int field = 0; field < kEntryFieldCount; ++field)
        texts[static_cast<std::size_t>(field)] = entry.GetText(static_cast<EntryField>(field));
    return Add(texts, entry.GetDateTime());
}

CAuditEntry CEntryStore::Get(int position) const
{
    CAuditEntry entry;
    for (int field = 0; field < kEntryFieldCount; ++field) {
        const EntryField kind = static_cast<EntryField>(field);
        entry.SetText(kind, GetText(position, kind));
    }
    entry.SetDateTime(GetTime(position));
    return entry;
}

std::string_view CEntryStore::GetText(int position, EntryField field) const
{
    // The action and event slots hold intern numbers; every other slot holds an m_text offset or
    // kDefault.
    const std::uint32_t text = Record(position).texts[Index(field)];
    if (field == EntryField::action || field == EntryField::event)
        return GetInterned(text);
    return text == kDefault ? CAuditEntry::DefaultText(field) : TextAt(text);
}

DateTimeValue CEntryStore::GetTime(int position) const
{
    const Packed& record = Record(position);
    // Only a valid status uses the stored seconds. Invalid, and any status not listed, falls
    // through to Invalid() after the switch.
    switch (record.status) {
    case DateTimeValue::Status::valid:
        return DateTimeValue::FromTotalSeconds(record.seconds);
    case DateTimeValue::Status::null:
        return DateTimeValue::Null();
    case DateTimeValue::Status::invalid:
        break;
    }
    return DateTimeValue::Invalid();
}

std::uint32_t CEntryStore::Intern(std::string_view text)
{
    const std::uint64_t hash = CGroupKeyIndex::Hash(text);
    // A hash match alone is not enough: the callback compares the stored text itself, so texts
    // with colliding hashes still get distinct numbers.
    const int found = m_internIndex.Find(
        hash, [&](int number) { return GetInterned(static_cast<std::uint32_t>(number)) == text; });
    if (found >= 0)
        return static_cast<std::uint32_t>(found);
    // Text ends are kept as 32-bit values, so the interned bytes must stay below kDefault.
    if (m_internedText.size() + text.size() >= kDefault)
        throw std::length_error("the texts of the audit log exceed 4 GiB");
    // Room first, so that nothing can fail once the text is in the index.
    if (m_internedEnds.size() == m_internedEnds.capacity())
        m_internedEnds.reserve(m_internedEnds.size() * 2 + 16);
    // The new text's number is the count of ends before its own end is pushed, since
    // GetInterned(n) reads m_internedEnds[n]. If Insert throws, the appended bytes are cut off
    // again and the store is left as it was.
    m_internedText.append(text);
    const std::uint32_t number = GetInternedCount();
    try {
        m_internIndex.Insert(hash, static_cast<int>(number));
    } catch (...) {
        m_internedText.resize(m_internedText.size() - text.size());
        throw;
    }
    m_internedEnds.push_back(static_cast<std::uint32_t>(m_internedText.size()));
    return number;
}

int CEntryStore::FindInterned(std::string_view text) const
{
    return m_internIndex.Find(CGroupKeyIndex::Hash(text), [&](int number) {
        return GetInterned(static_cast<std::uint32_t>(number)) == text;
    });
}

std::vector<std::uint32_t> CEntryStore::RankInterned() const
{
    // Sorts the numbers by their texts, then inverts that order. For texts "b", "c", "a" (numbers
    // 0, 1, 2), byText becomes [2, 0, 1] and ranks [1, 2, 0]. Interned texts are distinct, so an
    // unstable sort leaves no ties to settle.
    std::vector<std::uint32_t> byText(GetInternedCount());
    for (std::uint32_t number = 0; number < byText.size(); ++number)
        byText[number] = number;
    std::sort(byText.begin(), byText.end(),
              [this](std::uint32_t a, std::uint32_t b) { return GetInterned(a) < GetInterned(b); });
    std::vector<std::uint32_t> ranks(byText.size());
    for (std::uint32_t rank = 0; rank < byText.size(); ++rank)
        ranks[byText[rank]] = rank;
    return ranks;
}

std::uint32_t CEntryStore::AppendText(std::string_view text)
{
    // The length goes first, seven bits a byte, so a text of up to 127 bytes
    // costs one byte more than its own.
    const std::size_t offset = m_text.size();
    // Five bytes are the most the length prefix of a 32-bit length can take. Keeping the offset
    // below kDefault stops a real offset from matching the default marker.
    if (offset + text.size() + 5 >= kDefault)
        throw std::length_error("the texts of the audit log exceed 4 GiB");
    std::size_t length = text.size();
    // Low seven bits first, with the top bit set while more bits follow. A length of 300 becomes
    // 0xAC, 0x02; an empty text becomes a single 0 byte.
    do {
        m_text.push_back(static_cast<char>((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
        length >>= 7;
    } while (length != 0);
    m_text.insert(m_text.end(), text.begin(), text.end());
    return static_cast<std::uint32_t>(offset);
}

// The offset must be one that AppendText returned. Decoding 0xAC, 0x02 gives 0x2C | (2 << 7) =
// 300, and the text starts just after the last prefix byte.
std::string_view CEntryStore::TextAt(std::uint32_t offset) const
{
    std::size_t length = 0;
    int shift = 0;
    std::size_t at = offset;
    for (;; shift += 7) {
        const unsigned char byte = static_cast<unsigned char>(m_text[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    return {m_text.data() + at, length};
}
