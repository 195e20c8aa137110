/*
 * Writes a package's disclosure record as JSON text and reads it back. DisclosuresToJson gathers
 * the distinct sources of all entries into one table and writes each entry with indices into it.
 * DisclosuresFromJson reads the text in one JsonReader pass, keeping the table and the raw
 * entries, then checks format, version, member kinds and required members before it resolves each
 * entry's indices against the table. JsonReader keeps two notes: the first grammar fault, which
 * stops the reading, and the first member of the wrong kind, which does not; the caller chooses
 * which to report and in what order.
 */
#include "review/DisclosureDocument.h"

#include "common/JsonText.h"

#include <cstring>
#include <map>
#include <tuple>

// The record is read by a reader of its own rather than a document tree:
// a record of 100,000 entries is some 27 MB, and it must load in a fraction
// of a second. The reader takes any JSON, checks the grammar strictly and
// picks out the members it knows; members it does not know are skipped.

namespace {

// Written first in every record; a text whose format member differs is refused as another
// program's.
constexpr const char* kFormatName = "qvvplayer-disclosures";
// Reading accepts exactly this number; a missing version stays at -1 and is refused the same way
// as a later one.
constexpr int kFormatVersion = 1;
// Deeper nesting than any record has is no record, and would otherwise
// cost stack for every level.
constexpr int kMaxDepth = 32;

// Writes ,"name":"value" with the value quoted by JsonQuote; bFirst leaves out the comma for an
// object's first member.
void AppendMember(std::string& json, const char* name, const std::string& value, bool bFirst = false)
{
    if (!bFirst)
        json += ',';
    json += '"';
    json += name;
    json += "\":";
    json += JsonQuote(value);
}

// This overload always writes a leading comma, so a number is never an object's first member.
void AppendMember(std::string& json, const char* name, long long nValue)
{
    json += ",\"";
    json += name;
    json += "\":";
    json += std::to_string(nValue);
}

// Reads the text from m_p forward in one pass and never copies it; each reading method skips
// leading white space through Peek or Space, consumes one value and leaves m_p just after it. The
// methods return false only for a grammar fault, after Fail has noted it, and their callers pass
// that false straight up so the whole read stops.
class JsonReader {
  public:
    explicit JsonReader(const std::string& text)
        : m_p(text.data()), m_begin(text.data()), m_end(text.data() + text.size())
    {
    }

    // A grammar fault: the reading stops.
    bool Fail(const char* why)
    {
        // Only the first fault is kept, with its offset from the start of the text: a fault at
        // m_begin + 40 reads "a colon was expected at byte 40".
        if (m_syntax.empty())
            m_syntax = std::string(why) + " at byte " + std::to_string(m_p - m_begin);
        // Returns false so a caller can write return Fail(...).
        return false;
    }
    // A member of the wrong kind: noted once, the reading goes on.
    void Wrong(const std::string& why)
    {
        // Kept apart from m_syntax: a record with sound grammar but members of the wrong kind is
        // still read to its end, so format and version are known before this note is reported.
        if (m_field.empty())
            m_field = why;
    }

    void Space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    char Peek()
    {
        Space();
        // Gives '\0' at the end of the text, which matches no expected character, so each check
        // against Peek fails there instead of reading past m_end.
        return m_p < m_end ? *m_p : '\0';
    }
    bool AtEnd()
    {
        Space();
        return m_p == m_end;
    }

    // Reads one quoted text into out and unescapes it; bytes of 0x80 and above are copied as they
    // are, so UTF-8 in the text passes through unchanged.
    bool String(std::string& out)
    {
        out.clear();
        if (Peek() != '"')
            return Fail("a text was expected");
        ++m_p;
        for (;;) {
            // Each run of plain bytes is copied in one append rather than byte by byte; the run
            // stops at a quote, a backslash, a control byte or the end.
            const char* pRun = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            out.append(pRun, m_p);
            if (m_p == m_end)
                return Fail("the text does not end");
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            // Only a byte below 0x20 can reach here, and JSON forbids those raw inside a text.
            if (*m_p != '\\')
                return Fail("a control character in a text");
            // A backslash as the last byte leaves the text unended.
            if (++m_p == m_end)
                return Fail("the text does not end");
            const char c = *m_p++;
            switch (c) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                // Unicode turns the escape into UTF-8 and may consume a second escape for a
                // surrogate pair.
                if (!Unicode(out))
                    return false;
                break;
            default:
                return Fail("an unknown escape in a text");
            }
        }
    }

    // A number; bWhole is false for one with a fraction or an exponent.
    bool Number(long long& nValue, bool& bWhole)
    {
        // The whole part goes into nValue; the fraction and the exponent are read only for their
        // grammar. Examples: "-12" gives -12 with bWhole true, "1.5e3" gives 1 with bWhole false,
        // and "012" fails for its leading zero.
        Space();
        bool bNegative = false;
        if (m_p < m_end && *m_p == '-') {
            bNegative = true;
            ++m_p;
        }
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return Fail("a value was expected");
        bWhole = true;
        unsigned long long n = 0;
        const bool bLeadingZero = *m_p == '0';
        int nDigits = 0;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            // Once another digit could overflow n, the number is marked as not whole, so Whole
            // notes it and the record is refused.
            if (n > (~0ULL - 9) / 10)
                bWhole = false; // beyond any count a record holds
            n = n * 10 + static_cast<unsigned>(*m_p - '0');
            ++m_p;
            ++nDigits;
        }
        // JSON allows a leading zero only for the number 0 itself: "0" and "0.5" pass, "007"
        // fails.
        if (bLeadingZero && nDigits > 1)
            return Fail("a number with a leading zero");
        // A fraction or an exponent needs at least one digit, so "1." and "1e" fail in Digits.
        if (m_p < m_end && *m_p == '.') {
            bWhole = false;
            ++m_p;
            if (!Digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            bWhole = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!Digits())
                return false;
        }
        // Above 2^53 (9007199254740992), the largest range in which a double holds every integer
        // exactly, a number is not taken as whole.
        if (n > static_cast<unsigned long long>(1LL << 53))
            bWhole = false;
        nValue = bNegative ? -static_cast<long long>(n) : static_cast<long long>(n);
        return true;
    }

    // Any value, read and left.
    bool Skip(int nDepth = 0)
    {
        // Only Skip counts depth, because it is the one path that recurses into values of any
        // shape; each nested array or object adds one, and skipping fails once nDepth passes
        // kMaxDepth.
        if (nDepth > kMaxDepth)
            return Fail("nested too deep");
        const char c = Peek();
        if (c == '"') {
            std::string ignored;
            return String(ignored);
        }
        if (c == '{')
            return Object([&](const std::string&) { return Skip(nDepth + 1); });
        if (c == '[')
            return Array([&] { return Skip(nDepth + 1); });
        // A bare word must match true, false or null at its start; anything else goes to Number,
        // which fails on a non-digit, so "tru" reports "a value was expected".
        for (const char* pWord : {"true", "false", "null"}) {
            const std::size_t nLength = std::strlen(pWord);
            if (static_cast<std::size_t>(m_end - m_p) >= nLength && std::memcmp(m_p, pWord, nLength) == 0) {
                m_p += nLength;
                return true;
            }
        }
        long long n = 0;
        bool bWhole = false;
        return Number(n, bWhole);
    }

    // Calls onMember with each key once the colon is consumed, and onMember must consume that
    // member's value. An empty {} never calls it, and a trailing comma fails because a key is then
    // expected.
    template <typename OnMember> bool Object(OnMember onMember)
    {
        if (Peek() != '{')
            return Fail("an object was expected");
        ++m_p;
        if (Peek() == '}') {
            ++m_p;
            return true;
        }
        std::string key;
        for (;;) {
            if (!String(key))
                return false;
            if (Peek() != ':')
                return Fail("a colon was expected");
            ++m_p;
            if (!onMember(key))
                return false;
            const char c = Peek();
            // m_p is stepped past the separator before it is tested, and stepped back when the
            // separator is wrong, so the fault's byte offset points at the offending byte.
            ++m_p;
            if (c == '}')
                return true;
            if (c != ',') {
                --m_p;
                return Fail("a comma or the object's end was expected");
            }
        }
    }

    // Same shape as Object but for lists: onItem consumes one item each time, and with a reading
    // onItem "[1,]" fails because nothing after the comma is a value.
    template <typename OnItem> bool Array(OnItem onItem)
    {
        if (Peek() != '[')
            return Fail("a list was expected");
        ++m_p;
        if (Peek() == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            if (!onItem())
                return false;
            const char c = Peek();
            ++m_p;
            if (c == ']')
                return true;
            if (c != ',') {
                --m_p;
                return Fail("a comma or the list's end was expected");
            }
        }
    }

    // Typed members: a value of another kind is noted and skipped.
    bool Text(const char* name, std::string& out)
    {
        // A note does not end the reading: Skip consumes the stray value, and Skip's result alone
        // decides whether the reading goes on.
        if (Peek() != '"') {
            Wrong(std::string("\"") + name + "\" is not a text");
            return Skip();
        }
        return String(out);
    }
    bool Whole(const char* name, long long& nOut, long long nMin)
    {
        const char c = Peek();
        // A number must start with '-' or a digit; true or a text is skipped as the wrong kind,
        // with no grammar fault from Number.
        if (c != '-' && (c < '0' || c > '9')) {
            Wrong(std::string("\"") + name + "\" is not a whole number");
            return Skip();
        }
        bool bWhole = false;
        if (!Number(nOut, bWhole))
            return false;
        // A number that parses but is fractional, too large or below nMin is noted, not failed:
        // for "size", "-1" or "2.5" gives the note "size" is not a whole number.
        if (!bWhole || nOut < nMin)
            Wrong(std::string("\"") + name + "\" is not a whole number");
        return true;
    }
    template <typename OnItem> bool List(const char* name, OnItem onItem)
    {
        if (Peek() != '[') {
            Wrong(std::string("\"") + name + "\" is not a list");
            return Skip();
        }
        return Array(onItem);
    }
    template <typename OnMember> bool Members(const char* name, OnMember onMember)
    {
        if (Peek() != '{') {
            Wrong(std::string("\"") + name + "\" is not an object");
            return Skip();
        }
        return Object(onMember);
    }

    const std::string& Syntax() const { return m_syntax; }
    const std::string& Field() const { return m_field; }

  private:
    bool Digits()
    {
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return Fail("a digit was expected");
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return true;
    }

    // Reads exactly four hex digits of either case into nCode, so "00e9" gives 0xE9; fewer than
    // four bytes left means the text was cut short.
    bool Hex4(unsigned& nCode)
    {
        if (m_end - m_p < 4)
            return Fail("the text does not end");
        nCode = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            nCode <<= 4;
            if (c >= '0' && c <= '9')
                nCode |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                nCode |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                nCode |= static_cast<unsigned>(c - 'A' + 10);
            else
                return Fail("a bad \\u escape");
        }
        return true;
    }

    bool Unicode(std::string& out)
    {
        unsigned nCode = 0;
        if (!Hex4(nCode))
            return false;
        if (nCode >= 0xD800 && nCode <= 0xDBFF) {
            unsigned nLow = 0;
            if (m_end - m_p >= 2 && m_p[0] == '\\' && m_p[1] == 'u') {
                m_p += 2;
                if (!Hex4(nLow))
                    return false;
            }
            nCode = nLow >= 0xDC00 && nLow <= 0xDFFF ? 0x10000 + ((nCode - 0xD800) << 10) + (nLow - 0xDC00)
                                                     : 0xFFFD;
        } else if (nCode >= 0xDC00 && nCode <= 0xDFFF) {
            nCode = 0xFFFD; // a lone half of a pair
        }
        // Encoded in one to four bytes by range: 0xE9 is below 0x800, so it becomes 0xC0|3 = 0xC3
        // and then 0x80|0x29 = 0xA9.
        if (nCode < 0x80) {
            out += static_cast<char>(nCode);
        } else if (nCode < 0x800) {
            out += static_cast<char>(0xC0 | (nCode >> 6));
            out += static_cast<char>(0x80 | (nCode & 0x3F));
        } else if (nCode < 0x10000) {
            out += static_cast<char>(0xE0 | (nCode >> 12));
            out += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (nCode & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (nCode >> 18));
            out += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (nCode & 0x3F));
        }
        return true;
    }

    // m_p is the read position between m_begin and m_end; m_begin is used only for the byte
    // offsets in fault texts.
    const char* m_p;
    const char* m_begin;
    const char* m_end;
    // The first grammar fault and the first wrong-kind note; each is empty until one happens.
    std::string m_syntax;
    std::string m_field;
};

// One entry as read: its sources are places in the table, looked up once
// the whole record is read (the table may come after the entries).
struct ReadEntry {
    DisclosureEntry entry;
    // Raw indices into the record's sources table, checked only once the whole text is read.
    std::vector<long long> sources;
    std::string kind;
    // Each flag records whether the member was present at all, since an empty value still counts
    // as present; kind, files and when must appear in every entry.
    bool hasKind = false, hasFiles = false, hasWhen = false;
};

// Reads one object of path, sha256 and size, where a size may be 0 but not negative; members with
// other names are skipped. A file that lacks any of the three is noted after the object is read,
// and the reading goes on.
bool ReadFile(JsonReader& reader, DisclosedFile& file)
{
    bool bPath = false, bSha = false, bSize = false;
    const bool bRead = reader.Members("file", [&](const std::string& key) {
        if (key == "path")
            return bPath = true, reader.Text("path", file.path);
        if (key == "sha256")
            return bSha = true, reader.Text("sha256", file.sha256);
        if (key == "size") {
            long long n = 0;
            const bool bOk = reader.Whole("size", n, 0);
            file.size = n;
            return bSize = true, bOk;
        }
        return reader.Skip();
    });
    if (bRead && !(bPath && bSha && bSize))
        reader.Wrong("a file lacks its path, SHA-256 or size");
    return bRead;
}

// Typed values go straight into the DisclosureEntry, while kind stays text and sources stay raw
// indices; DisclosuresFromJson resolves both after the whole record is read.
bool ReadEntryObject(JsonReader& reader, ReadEntry& read)
{
    DisclosureEntry& entry = read.entry;
    const bool bRead = reader.Members("entry", [&](const std::string& key) {
        if (key == "kind")
            return read.hasKind = true, reader.Text("kind", read.kind);
        if (key == "files") {
            read.hasFiles = true;
            return reader.List("files", [&] {
                // Each file is added before it is read, so a file that turns out not to be an
                // object still leaves an empty slot; its note then makes the record refused.
                entry.files.emplace_back();
                return ReadFile(reader, entry.files.back());
            });
        }
        if (key == "sources")
            return reader.List("sources", [&] {
                long long n = 0;
                const bool bOk = reader.Whole("sources", n, 0);
                read.sources.push_back(n);
                return bOk;
            });
        if (key == "frames")
            return reader.Text("frames", entry.frames);
        if (key == "times")
            return reader.Text("times", entry.times);
        if (key == "who")
            return reader.Text("who", entry.who);
        if (key == "when")
            return read.hasWhen = true, reader.Text("when", entry.when);
        if (key == "program")
            return reader.Text("program", entry.program);
        if (key == "printer")
            return reader.Text("printer", entry.printer);
        if (key == "pages") {
            long long n = 0;
            const bool bOk = reader.Whole("pages", n, 0);
            // A page count above 1000000 is kept as 0 rather than narrowed to int, and no note is
            // made for it.
            entry.pages = n > 1000000 ? 0 : static_cast<int>(n);
            return bOk;
        }
        return reader.Skip();
    });
    return bRead;
}

} // namespace

// Each distinct (file, sha256, checksumList) gets one table index, in order of first appearance,
// because emplace's second is true only the first time. Example: two entries citing the same file
// with the same hash and note both write "sources":[0] over a single row, while the same file with
// another hash gets its own row.
std::string DisclosuresToJson(const DisclosureDocument& record)
{
    // The package's files, each as it stood, written once.
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> sourceIndex;
    std::vector<const DisclosureSource*> sources;
    for (const DisclosureEntry& entry : record.entries)
        for (const DisclosureSource& source : entry.sources)
            if (sourceIndex
                    .emplace(std::tuple(source.file, source.sha256, source.checksumList), sources.size())
                    .second)
                sources.push_back(&source);

    // Members are written in a fixed order with format first, and a line break comes before each
    // table row and each entry, so the text holds one entry a line.
    std::string json = "{";
    AppendMember(json, "format", kFormatName, true);
    AppendMember(json, "version", kFormatVersion);
    json += ",\n\"package\":{";
    AppendMember(json, "identity", record.packageIdentity, true);
    AppendMember(json, "name", record.packageName);
    json += "},\n\"sources\":[";
    for (std::size_t i = 0; i < sources.size(); ++i) {
        json += i == 0 ? "\n{" : ",\n{";
        AppendMember(json, "file", sources[i]->file, true);
        AppendMember(json, "sha256", sources[i]->sha256);
        AppendMember(json, "checksumList", sources[i]->checksumList);
        json += '}';
    }
    json += "\n],\n\"entries\":[";
    for (std::size_t i = 0; i < record.entries.size(); ++i) {
        const DisclosureEntry& entry = record.entries[i];
        json += i == 0 ? "\n{" : ",\n{";
        AppendMember(json, "kind", DisclosureKindKey(entry.kind), true);
        json += ",\"files\":[";
        for (std::size_t j = 0; j < entry.files.size(); ++j) {
            json += j == 0 ? "{" : ",{";
            AppendMember(json, "path", entry.files[j].path, true);
            AppendMember(json, "sha256", entry.files[j].sha256);
            AppendMember(json, "size", entry.files[j].size);
            json += '}';
        }
        json += "],\"sources\":[";
        for (std::size_t j = 0; j < entry.sources.size(); ++j) {
            const DisclosureSource& source = entry.sources[j];
            json +=
                (j == 0 ? "" : ",") +
                std::to_string(sourceIndex.at(std::tuple(source.file, source.sha256, source.checksumList)));
        }
        json += ']';
        // frames and times are left out when empty, and printer and pages are written only for a
        // print; on reading, a missing member keeps its default.
        if (!entry.frames.empty())
            AppendMember(json, "frames", entry.frames);
        if (!entry.times.empty())
            AppendMember(json, "times", entry.times);
        AppendMember(json, "who", entry.who);
        AppendMember(json, "when", entry.when);
        AppendMember(json, "program", entry.program);
        if (entry.IsPrint()) {
            AppendMember(json, "printer", entry.printer);
            AppendMember(json, "pages", entry.pages);
        }
        json += '}';
    }
    json += "\n]}\n";
    return json;
}

// Reads the text in one grammar pass into a local DisclosureDocument and raw entries, then runs
// the checks in a fixed order: grammar, format, version, wrong-kind notes, package, entries.
// record is assigned only at the end, so any failure leaves the caller's record as it was.
bool DisclosuresFromJson(const std::string& text, DisclosureDocument& record, std::string& error)
{
    // Refused before any parsing, so a huge foreign file costs no reading.
    if (text.size() > kMaxDisclosureFileBytes) {
        error = "it is larger than a disclosure record can be";
        return false;
    }
    JsonReader reader(text);
    std::string strFormat;
    long long nVersion = -1;
    bool bHasEntries = false;
    DisclosureDocument read;
    std::vector<DisclosureSource> sources;
    std::vector<ReadEntry> entries;
    // A top-level value that is not an object is not read here at all and leaves Syntax empty,
    // which the check below uses to tell another program's JSON from text that is no JSON.
    bool bRead = reader.Peek() == '{' && reader.Object([&](const std::string& key) {
        if (key == "format")
            return reader.Text("format", strFormat);
        if (key == "version")
            return reader.Whole("version", nVersion, 0);
        if (key == "package")
            return reader.Members("package", [&](const std::string& member) {
                if (member == "identity")
                    return reader.Text("identity", read.packageIdentity);
                if (member == "name")
                    return reader.Text("name", read.packageName);
                return reader.Skip();
            });
        if (key == "sources")
            return reader.List("sources", [&] {
                // Each row is added before its object is read, so the indices count rows exactly
                // as they appear in the text.
                DisclosureSource& source = sources.emplace_back();
                return reader.Members("source", [&](const std::string& member) {
                    if (member == "file")
                        return reader.Text("file", source.file);
                    if (member == "sha256")
                        return reader.Text("sha256", source.sha256);
                    if (member == "checksumList")
                        return reader.Text("checksumList", source.checksumList);
                    return reader.Skip();
                });
            });
        if (key == "entries") {
            bHasEntries = true;
            return reader.List("entries", [&] { return ReadEntryObject(reader, entries.emplace_back()); });
        }
        return reader.Skip();
    });
    // Trailing white space is allowed; anything else after the closing brace is a grammar fault.
    if (bRead && !reader.AtEnd())
        bRead = reader.Fail("more text after the record");
    if (!bRead && reader.Syntax().empty() && reader.Peek() != '{') {
        // Valid JSON of another shape (a list, a number) is another
        // program's; anything else is no JSON at all.
        JsonReader any(text);
        // Example: "[1,2]" reads to its end and is another program's, while "[1," fails and is
        // reported as not JSON with this reader's fault.
        if (any.Skip() && any.AtEnd()) {
            error = "it is not a disclosure record of this program";
            return false;
        }
        error = "it is not JSON (" + any.Syntax() + ")";
        return false;
    }
    if (!bRead) {
        error = "it is not JSON (" + reader.Syntax() + ")";
        return false;
    }
    // Format and version are checked before the wrong-kind notes, so another program's object is
    // named as such rather than by its first odd member.
    if (strFormat != kFormatName) {
        error = "it is not a disclosure record of this program";
        return false;
    }
    if (nVersion != kFormatVersion) {
        error = "it is a disclosure record in a form this version does not know";
        return false;
    }
    if (!reader.Field().empty()) {
        error = reader.Field();
        return false;
    }
    // An empty entries list passes; only a missing list fails.
    if (read.packageIdentity.empty() || !bHasEntries) {
        error = "it names no package or holds no list of entries";
        return false;
    }
    read.entries.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ReadEntry& entry = entries[i];
        const std::string strWhere = "entry " + std::to_string(i + 1) + ": ";
        const std::optional<DisclosureKind> kind = DisclosureKindFromKey(entry.kind);
        // Missing members are checked before the kind, so an entry with no kind reports what it
        // lacks rather than an unknown kind.
        if (!entry.hasKind || !entry.hasFiles || !entry.hasWhen) {
            error = strWhere + "it lacks its kind, files or time";
            return false;
        }
        if (!kind) {
            error = strWhere + "it is of a kind this version does not know";
            return false;
        }
        entry.entry.kind = *kind;
        for (const long long nSource : entry.sources) {
            // An index must fall inside the table read from the same text: with three rows, 0 to 2
            // pass and 3 fails.
            if (nSource < 0 || static_cast<unsigned long long>(nSource) >= sources.size()) {
                error = strWhere + "it names a source the record does not hold";
                return false;
            }
            // The source is copied into the entry, so the entry no longer depends on the table.
            entry.entry.sources.push_back(sources[static_cast<std::size_t>(nSource)]);
        }
        read.entries.push_back(std::move(entry.entry));
    }
    record = std::move(read);
    return true;
}
