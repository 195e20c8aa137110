/*
 * Embeds one face in a PDF as a Type 0 font whose two-byte codes are glyph numbers. The
 * constructor measures the face at a thousand pixels, so every metric and advance comes out in
 * PDF's thousandths. Lookup and NoteDrawn cache each character's glyph in a 65 536-entry table and
 * record what was drawn, while NoteGlyph records glyphs from shaped text. Write, called after the
 * last page, turns those records into a width array and a ToUnicode map. It rebuilds a font file
 * from the face's own tables and writes the ToUnicode, file, descriptor, descendant and Type 0
 * objects, in that order, through the document.
 */
#include "auditdlg/CPdfFont.h"

#include "auditdlg/CPdfDocument.h"
#include "auditdlg/PdfSyntax.h"

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

// Faces are measured at a size of a thousand pixels, PDF's unit of glyph widths.
constexpr double kUnits = 1000.0;

// Reads four bytes at `at` as one big-endian number, the byte order of every font table; the
// caller must leave four bytes readable from `at`.
std::uint32_t ReadU32(const QByteArray& data, qsizetype at)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

// Appends the low sixteen bits high byte first; bits above them are dropped, so PutU32 can pass a
// whole shifted value.
void PutU16(QByteArray& data, std::uint32_t value)
{
    data.append(static_cast<char>((value >> 8) & 0xFF));
    data.append(static_cast<char>(value & 0xFF));
}

void PutU32(QByteArray& data, std::uint32_t value)
{
    PutU16(data, value >> 16);
    PutU16(data, value & 0xFFFF);
}

// Overwrites four bytes already in place, last byte first, so the array's size never changes.
void SetU32(QByteArray& data, qsizetype at, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        data[at + i] = static_cast<char>(value & 0xFF);
}

// Sums the data as big-endian 32-bit words, padding a copy with zeros to a multiple of four; the
// sum wraps modulo 2^32 by unsigned arithmetic, as the font format's check sums do.
std::uint32_t CheckSum(const QByteArray& data)
{
    QByteArray padded = data;
    while (padded.size() % 4 != 0)
        padded.append('\0');
    std::uint32_t sum = 0;
    for (qsizetype at = 0; at < padded.size(); at += 4)
        sum += ReadU32(padded, at);
    return sum;
}

// Casting through int16_t keeps the sign, so bytes FF 38 read as -200 rather than 65336.
int ReadS16(const QByteArray& data, qsizetype at)
{
    return static_cast<std::int16_t>((static_cast<unsigned char>(data[at]) << 8) |
                                     static_cast<unsigned char>(data[at + 1]));
}

// A PostScript name for the face: its family and style, letters and digits only.
std::string FaceName(const QRawFont& face)
{
    // Example: family "DejaVu Sans" and style "Bold" give "DejaVuSans-Bold", because the space is
    // dropped and the joining hyphen is kept.
    std::string name;
    const QString full = face.familyName() + QLatin1Char('-') + face.styleName();
    for (const QChar ch : full) {
        if ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
            (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
            (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('-'))
            name += static_cast<char>(ch.unicode());
    }
    return name.empty() ? std::string("Face") : name;
}

} // namespace

// One Entry per UTF-16 code unit, so Lookup and NoteDrawn index by char16_t with no bounds check.
CPdfFont::CPdfFont(const QRawFont& face, std::string resourceName)
    : m_face(face), m_strResourceName(std::move(resourceName)), m_glyphs(std::make_unique<Entry[]>(0x10000))
{
    // At a thousand pixels a design-metric advance or ascent is already in thousandths of the font
    // size; Write relies on this for the widths it reads later.
    m_face.setPixelSize(kUnits);
    m_dAscent = m_face.ascent();
    m_dDescent = m_face.descent();
    m_dLeading = m_face.leading();
}

// Fills the cache entry for one character; whatever fails leaves glyph 0 with advance 0.
void CPdfFont::Fill(char16_t ch, Entry& entry) const
{
    // Marked known before any early return, so a character the face lacks, or a lone surrogate, is
    // looked up only once.
    entry.known = true;
    const QChar character(ch);
    if (character.isSurrogate())
        return;
    quint32 index = 0;
    int count = 1;
    // Anything but exactly one glyph for the character leaves the entry at glyph 0, which IsSimple
    // in the surface treats as unusable.
    if (!m_face.glyphIndexesForChars(&character, 1, &index, &count) || count != 1)
        return;
    QPointF advance;
    // Design metrics are not rounded to pixels, so the advance keeps its fraction, e.g. 556.0
    // rather than a hinted 557.
    m_face.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
    entry.glyph = Glyph{index, static_cast<float>(advance.x())};
}

void CPdfFont::NoteGlyph(std::uint32_t index)
{
    m_drawn.push_back({index, 0});
}

// Returns an empty array when the face has neither TrueType outlines ("glyf") nor compact ones
// ("CFF "); trueType is set either way.
QByteArray CPdfFont::FontFile(bool& trueType) const
{
    trueType = !m_face.fontTable("glyf").isEmpty();
    const bool compact = !trueType && !m_face.fontTable("CFF ").isEmpty();
    if (!trueType && !compact)
        return {};
    // What a viewer needs to draw the glyphs by number; tags in byte order.
    const std::vector<const char*> tags =
        trueType
            ? std::vector<const char*>{"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}
            : std::vector<const char*>{"CFF ", "OS/2", "cmap", "head", "hhea",
                                       "hmtx", "maxp", "name", "post"};
    // Tables the face lacks are left out, and the directory below is sized from what is really
    // present.
    std::vector<std::pair<const char*, QByteArray>> tables;
    for (const char* tag : tags) {
        QByteArray table = m_face.fontTable(tag);
        if (!table.isEmpty())
            tables.emplace_back(tag, std::move(table));
    }
    const auto count = static_cast<std::uint32_t>(tables.size());
    // power ends as the largest power of two not above count; with 9 tables, power is 8 and log2
    // is 3, so the header holds 128, 3 and 144 - 128 = 16.
    std::uint32_t power = 1;
    std::uint32_t log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    // The 12-byte header: the outline kind, the table count, and the three binary-search fields
    // derived above.
    PutU32(file, trueType ? 0x00010000 : 0x4F54544F); // 'OTTO'
    PutU16(file, count);
    PutU16(file, power * 16);
    PutU16(file, log2);
    PutU16(file, count * 16 - power * 16);
    // The first table starts after the header and one 16-byte directory entry per table, e.g. 12 +
    // 16 * 9 = 156.
    std::uint32_t offset = 12 + 16 * count;
    qsizetype headAt = -1;
    for (auto& [tag, table] : tables) {
        // The head table's adjustment field must be zero both when its own check sum is taken and
        // when the whole file is summed.
        if (std::string_view(tag) == "head" && table.size() >= 12)
            SetU32(table, 8, 0); // the whole file's check sum adjustment, set below
        file.append(tag, 4);
        PutU32(file, CheckSum(table));
        PutU32(file, offset);
        PutU32(file, static_cast<std::uint32_t>(table.size()));
        // Each table is padded to a multiple of four, so the next offset is rounded up the same
        // way, e.g. 54 bytes advance it by 56.
        offset += static_cast<std::uint32_t>((table.size() + 3) / 4 * 4);
    }
    for (auto& [tag, table] : tables) {
        // Notes where head begins in the file, so its adjustment field can be found at headAt + 8
        // once the whole file is built.
        if (std::string_view(tag) == "head")
            headAt = file.size();
        file.append(table);
        while (file.size() % 4 != 0)
            file.append('\0');
    }
    // Sets the adjustment so that the whole file sums to the fixed value the font format requires;
    // it is computed over the file while the field is still zero.
    if (headAt >= 0)
        SetU32(file, headAt + 8, 0xB1B0AFBAu - CheckSum(file));
    return file;
}

// Must run after every page is drawn, since it uses only the glyphs recorded by then; it takes
// four new object numbers, three of them when no font file is made.
void CPdfFont::Write(CPdfDocument& document, int number) const
{
    const std::string name = FaceName(m_face);

    // Widths of the glyphs drawn, and the characters they stand for.
    std::vector<std::uint32_t> glyphs;
    // Glyphs from both NoteDrawn and NoteGlyph are counted, so shaped glyphs get widths even when
    // they stand for no single character.
    for (const Drawn& drawn : m_drawn)
        glyphs.push_back(drawn.index);
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    // The advances are read in one call for the sorted, unique glyphs; nothing is read for an
    // empty list.
    std::vector<QPointF> advances(glyphs.size());
    if (!glyphs.empty())
        m_face.advancesForGlyphIndexes(glyphs.data(), advances.data(), static_cast<int>(glyphs.size()),
                                       QRawFont::UseDesignMetrics);
    // Each width is a one-element array after its glyph, rounded to the nearest unit, e.g. glyph
    // 36 with advance 667.4 gives "36 [667] ".
    std::string widths;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        widths +=
            std::to_string(glyphs[i]) + " [" + std::to_string(static_cast<int>(advances[i].x() + 0.5)) + "] ";

    // Only entries that carry a character go into the ToUnicode map; shaped glyphs rely on the
    // surface's ActualText instead.
    std::vector<Drawn> characters;
    for (const Drawn& drawn : m_drawn) {
        if (drawn.ch != 0)
            characters.push_back(drawn);
    }
    // A stable sort keeps the drawing order among equal glyphs, so when two characters share a
    // glyph, the first one drawn is the one the map keeps.
    std::stable_sort(characters.begin(), characters.end(),
                     [](const Drawn& a, const Drawn& b) { return a.index < b.index; });
    characters.erase(std::unique(characters.begin(), characters.end(),
                                 [](const Drawn& a, const Drawn& b) { return a.index == b.index; }),
                     characters.end());
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Mappings go out in blocks of at most a hundred, the most one beginbfchar section may hold;
    // 250 characters give blocks of 100, 100 and 50.
    for (std::size_t first = 0; first < characters.size(); first += 100) {
        const std::size_t end = std::min(characters.size(), first + 100);
        map += std::to_string(end - first) + " beginbfchar\n";
        for (std::size_t i = first; i < end; ++i) {
            map += "<";
            AppendHex4(map, characters[i].index);
            map += "> <";
            AppendHex4(map, characters[i].ch);
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = document.NewObject();
    document.WriteStream(toUnicode, "", map, true);

    // FontFile overwrites trueType, so the initial value only matters as a default before the
    // call.
    bool trueType = true;
    const QByteArray file = FontFile(trueType);
    std::string fileEntry;
    if (!file.isEmpty()) {
        const int fileObject = document.NewObject();
        // A TrueType file carries its uncompressed length as Length1, while a CFF-based face is
        // marked as OpenType and referenced as FontFile3.
        document.WriteStream(fileObject,
                             trueType ? "/Length1 " + std::to_string(file.size())
                                      : std::string("/Subtype /OpenType"),
                             std::string(file.constData(), static_cast<std::size_t>(file.size())), true);
        fileEntry = (trueType ? " /FontFile2 " : " /FontFile3 ") + std::to_string(fileObject) + " 0 R";
    }

    // The bounding box comes from head's signed xMin, yMin, xMax and yMax at bytes 36 to 43,
    // scaled from the units per em at bytes 18 and 19; otherwise it stays a 1000 square.
    const QByteArray head = m_face.fontTable("head");
    std::string box = "0 0 1000 1000";
    if (head.size() >= 44) {
        const double unitsPerEm = static_cast<unsigned>((static_cast<unsigned char>(head[18]) << 8) |
                                                        static_cast<unsigned char>(head[19]));
        if (unitsPerEm > 0) {
            const auto scaled = [&](qsizetype at) {
                return std::to_string(static_cast<int>(ReadS16(head, at) * kUnits / unitsPerEm));
            };
            // Example: with 2048 units per em, an xMin of -1000 becomes -488, truncated toward
            // zero.
            box = scaled(36) + " " + scaled(38) + " " + scaled(40) + " " + scaled(42);
        }
    }
    const int descriptor = document.NewObject();
    // The ascent and descent are in thousandths from the constructor; the descent is held as a
    // distance below the baseline, so it is negated here.
    document.WriteObject(descriptor, "<< /Type /FontDescriptor /FontName /" + name +
                                         " /Flags 32 /FontBBox [" + box + "] /ItalicAngle 0 /Ascent " +
                                         std::to_string(static_cast<int>(m_dAscent)) + " /Descent " +
                                         std::to_string(-static_cast<int>(m_dDescent)) + " /CapHeight " +
                                         std::to_string(static_cast<int>(m_face.capHeight())) + " /StemV 80" +
                                         fileEntry + " >>");
    const int cidFont = document.NewObject();
    // Only TrueType outlines need the identity CIDToGIDMap, so that each two-byte code selects the
    // glyph of the same number.
    document.WriteObject(cidFont,
                         std::string("<< /Type /Font /Subtype ") +
                             (trueType ? "/CIDFontType2" : "/CIDFontType0") + " /BaseFont /" + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                             " /FontDescriptor " +
                             std::to_string(descriptor) + " 0 R /DW 1000 /W [" + widths + "]" +
                             (trueType ? " /CIDToGIDMap /Identity" : "") + " >>");
    // The Type 0 font takes the number the caller gave out earlier, so pages may refer to it
    // before it is written.
    document.WriteObject(number, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                                     " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cidFont) +
                                     " 0 R] /ToUnicode " + std::to_string(toUnicode) + " 0 R >>");
}
