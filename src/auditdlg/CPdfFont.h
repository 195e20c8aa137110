#pragma once

#include <QRawFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPdfDocument;

// One face embedded whole in a PDF document, its glyphs chosen by number
// (the two-byte identity encoding), with the widths of the glyphs used and
// the characters they stand for, so that the text can be searched and
// copied. Advances are in thousandths of the font size, as PDF measures them.
class CPdfFont {
  public:
    // Refers to no document yet; the face is copied.
    CPdfFont(const QRawFont& face, std::string resourceName);

    const std::string& GetResourceName() const { return m_strResourceName; }
    const QRawFont& GetFace() const { return m_face; }
    // The face's ascent, descent and leading in thousandths of its size.
    double Ascent() const { return m_dAscent; }
    double Descent() const { return m_dDescent; }
    double Leading() const { return m_dLeading; }

    // The glyph of a character of the Basic Multilingual Plane, with its
    // advance; glyph 0 when the face has none for it. Looked up once per
    // character.
    struct Glyph {
        std::uint32_t index = 0;
        float advance = 0;
    };
    const Glyph& Lookup(char16_t ch)
    {
        Entry& entry = m_glyphs[ch];
        if (!entry.known)
            Fill(ch, entry);
        return entry.glyph;
    }
    // Notes that a glyph was drawn for the character (for the text of the
    // document), and that it was drawn at all (for its width).
    void NoteDrawn(char16_t ch)
    {
        Entry& entry = m_glyphs[ch];
        if (!entry.drawn) {
            entry.drawn = true;
            m_drawn.push_back({entry.glyph.index, ch});
        }
    }
    // A glyph drawn that stands for no single character (shaped text).
    void NoteGlyph(std::uint32_t index);

    // Writes the font (its dictionaries, widths, character map and face
    // file) as object `number` and the objects it needs.
    void Write(CPdfDocument& document, int number) const;

  private:
    struct Entry {
        Glyph glyph;
        bool known = false;
        bool drawn = false;
    };
    void Fill(char16_t ch, Entry& entry) const;
    // The face as a font file: its tables, and whether its outlines are TrueType.
    QByteArray FontFile(bool& trueType) const;

    QRawFont m_face;
    std::string m_strResourceName;
    double m_dAscent = 0;
    double m_dDescent = 0;
    double m_dLeading = 0;
    std::unique_ptr<Entry[]> m_glyphs;
    struct Drawn {
        std::uint32_t index;
        char16_t ch; // 0: no single character
    };
    std::vector<Drawn> m_drawn;
};
