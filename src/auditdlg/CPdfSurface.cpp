/*
 * Records drawing calls for one page at a time as PDF content, in dots measured from the page's
 * top-left corner with y pointing down. BeginPage sets a matrix that turns dots into points and
 * starts a fresh state stack. EndPage hands the content to the document as a compressed stream and
 * adds the page, naming the shared resource dictionary. The state stack follows every q and Q
 * written, so colours and the text font are emitted only when they change. Text takes one of two
 * paths. Runs of plain characters the face can show are measured with the font's cached advances
 * and written as glyph numbers. Anything else is laid out by QTextLayout and placed glyph by glyph
 * inside an ActualText span.
 */
#include "auditdlg/CPdfSurface.h"

#include "auditdlg/CPdfDocument.h"
#include "auditdlg/CPdfFont.h"
#include "auditdlg/PdfSyntax.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kPointsPerInch = 72.0;

// Characters that the short path writes as they come: left-to-right scripts
// without combining marks, and the punctuation and symbols they use.
bool IsPlain(char16_t ch)
{
    return (ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0x2FF && ch != 0xAD) ||
           (ch >= 0x370 && ch <= 0x58F) || (ch >= 0x2010 && ch <= 0x2027) || (ch >= 0x2030 && ch <= 0x205E) ||
           (ch >= 0x20A0 && ch <= 0x20CF) || (ch >= 0x2100 && ch <= 0x214F);
}

bool IsSpace(QChar ch)
{
    // Only U+0020 counts as a space, both for breaking lines and for trimming a line's end;
    // no-break and other spaces are kept.
    return ch == QLatin1Char(' ');
}

} // namespace

CPdfSurface::CPdfSurface(CPdfDocument& document, double dotsPerInch)
    : m_document(document), m_resources(document), m_dDotsPerInch(dotsPerInch)
{
}

CPdfSurface::~CPdfSurface() = default;

void CPdfSurface::Number(double value)
{
    AppendNumber(m_content, value);
}

// Writes the colour as three fractions from 0 to 1, followed by the operator (RG for stroking, rg
// for filling).
void CPdfSurface::Colour(const QColor& colour, const char* op)
{
    Number(colour.redF());
    Number(colour.greenF());
    Number(colour.blueF());
    m_content += op;
    m_content += '\n';
}

void CPdfSurface::SetStroke(const QColor& colour)
{
    // The cache lives in the current state, which Save copies and Restore discards; after a Q it
    // therefore matches the colour PDF restores, so no operator is skipped wrongly.
    if (m_states.back().stroke != colour) {
        m_states.back().stroke = colour;
        Colour(colour, "RG");
    }
}

void CPdfSurface::SetFill(const QColor& colour)
{
    if (m_states.back().fill != colour) {
        m_states.back().fill = colour;
        Colour(colour, "rg");
    }
}

void CPdfSurface::SetTextFace(const CPdfFont& face, double size)
{
    State& state = m_states.back();
    // Tf is written only when the face or the size differs from the current state's, so a table of
    // cells in one font writes it once.
    if (state.textFace != &face || state.textSize != size) {
        state.textFace = &face;
        state.textSize = size;
        m_content += "/" + face.GetResourceName() + " ";
        Number(size);
        m_content += "Tf\n";
    }
}

void CPdfSurface::BeginPage(const QSizeF& size, const QPointF& origin)
{
    m_pageSize = size;
    m_content.clear();
    // Each page starts with one base state, and with no face, font or colour remembered from the
    // page before.
    m_states.assign(1, State());
    // Dots from the top-left corner, y downwards, onto points from the bottom-left.
    const double scale = kPointsPerInch / m_dDotsPerInch;
    // The matrix is [s 0 0 -s ox h-oy] with s = 72 / dpi, so the origin is in points. At 300 dpi,
    // s is 0.24, and dot (100, 100) lands at (ox + 24, h - oy - 24).
    Number(scale);
    m_content += "0 0 ";
    Number(-scale);
    Number(origin.x());
    Number(size.height() - origin.y());
    m_content += "cm\n";
}

void CPdfSurface::EndPage()
{
    // The page's content stream is numbered and handed to the document before the page that refers
    // to it is added.
    const int contents = m_document.NewObject();
    m_document.WriteStream(contents, "", std::move(m_content), true);
    m_document.AddPage(m_pageSize, contents, m_resources.GetObject());
    // The string was moved into WriteStream, and clear() puts it in a known empty state for the
    // next page.
    m_content.clear();
}

void CPdfSurface::Save()
{
    m_states.push_back(m_states.back());
    m_content += "q\n";
}

void CPdfSurface::Restore()
{
    // The base state is never popped, so a Restore without a matching Save writes no Q and the q/Q
    // pairs stay balanced.
    if (m_states.size() > 1) {
        m_states.pop_back();
        m_content += "Q\n";
    }
}

void CPdfSurface::Translate(double dx, double dy)
{
    // cm multiplies onto the current matrix, so the translation is in the current units, dots
    // unless Scale was called before.
    m_content += "1 0 0 1 ";
    Number(dx);
    Number(dy);
    m_content += "cm\n";
}

void CPdfSurface::Scale(double sx, double sy)
{
    Number(sx);
    m_content += "0 0 ";
    Number(sy);
    m_content += "0 0 cm\n";
}

// Clips to the rectangle without painting it, so the clip stays in force until the next Q; callers
// wrap it in Save and Restore.
void CPdfSurface::ClipRect(const QRect& rect)
{
    Number(rect.x());
    Number(rect.y());
    Number(rect.width());
    Number(rect.height());
    m_content += "re W n\n";
}

const CPdfSurface::TextFont& CPdfSurface::FontOf(const QFont& font)
{
    // TextFonts are cached by QFont::key and held by unique_ptr, so the pointers that states keep
    // stay valid as the map grows.
    const QString key = font.key();
    auto found = m_textFonts.find(key);
    if (found != m_textFonts.end())
        return *found->second;
    auto made = std::make_unique<TextFont>();
    // Glyphs are stretched by the text matrix; faces are embedded and measured unstretched.
    made->font = font;
    made->font.setStretch(QFont::Unstretched);
    // QFont gives stretch as a percentage, with 0 meaning none set, so 75 becomes 0.75 and 0
    // becomes 1.0; the font is embedded unstretched and the text matrix applies the factor.
    made->stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    made->pdf = &m_resources.FaceOf(QRawFont::fromFont(made->font));
    // The size is in dots: a 10-point font at 300 dpi is 10 * 300 / 72 = 41.67 dots.
    made->size =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * m_dDotsPerInch / kPointsPerInch;
    made->ascent = made->pdf->Ascent() * made->size / 1000.0;
    made->descent = made->pdf->Descent() * made->size / 1000.0;
    made->leading = made->pdf->Leading() * made->size / 1000.0;
    // Line spacing is ascent plus descent plus leading, all already in dots at this size.
    made->lineSpacing = made->ascent + made->descent + made->leading;
    return *m_textFonts.emplace(key, std::move(made)).first->second;
}

void CPdfSurface::SetFont(const QFont& font)
{
    m_states.back().font = &FontOf(font);
}

void CPdfSurface::DrawLine(const QPointF& from, const QPointF& to, const QColor& colour)
{
    SetStroke(colour);
    // A one-unit line through the middle of the units it covers, ends included.
    QPointF a = from;
    QPointF b = to;
    // Moves the line to the middle of the dots it covers and extends its far end by one, so both
    // end dots are covered. Example: (10, 5) to (20, 5) strokes from (10, 5.5) to (21, 5.5),
    // covering dots 10 to 20.
    if (a.y() == b.y()) {
        if (a.x() > b.x())
            std::swap(a, b);
        b.rx() += 1.0;
        a.ry() += 0.5;
        b.ry() += 0.5;
    } else if (a.x() == b.x()) {
        if (a.y() > b.y())
            std::swap(a, b);
        b.ry() += 1.0;
        a.rx() += 0.5;
        b.rx() += 0.5;
    } else {
        // A slanting line is only shifted to the centres of its end dots; it is not lengthened.
        a += QPointF(0.5, 0.5);
        b += QPointF(0.5, 0.5);
    }
    Number(a.x());
    Number(a.y());
    m_content += "m ";
    Number(b.x());
    Number(b.y());
    m_content += "l S\n";
}

void CPdfSurface::DrawBox(const QRect& rect, const QColor& outline, const QColor& fill)
{
    SetStroke(outline);
    SetFill(fill);
    // The half-dot shift puts the one-unit outline on the middle of the edge dots; B then fills
    // and strokes the rectangle.
    Number(rect.x() + 0.5);
    Number(rect.y() + 0.5);
    Number(rect.width());
    Number(rect.height());
    m_content += "re B\n";
}

void CPdfSurface::DrawImage(const QRect& target, const QImage& image)
{
    const std::string& name = m_resources.ImageName(image);
    // An image fills the unit square, so it is scaled to the target and flipped again (-height,
    // with the origin at the bottom edge), because the page matrix already turns y downward.
    m_content += "q ";
    Number(target.width());
    m_content += "0 0 ";
    Number(-target.height());
    Number(target.x());
    Number(target.y() + target.height());
    m_content += "cm /" + name + " Do Q\n";
}

bool CPdfSurface::IsSimple(const QChar* text, int length, CPdfFont& face) const
{
    for (int i = 0; i < length; ++i) {
        const char16_t ch = text[i].unicode();
        // Lookup fills the face's cache as it goes, so the later measuring and writing find each
        // glyph already known.
        if (!IsPlain(ch) || face.Lookup(ch).index == 0)
            return false;
    }
    return true;
}

double CPdfSurface::Width(const QChar* text, int length, const TextFont& font) const
{
    double units = 0;
    for (int i = 0; i < length; ++i)
        units += font.pdf->Lookup(text[i].unicode()).advance;
    // Example: two glyphs of 500 thousandths at a size of 40 dots and stretch 1 give (500 + 500) *
    // 40 / 1000 = 40 dots.
    return units * font.size / 1000.0 * font.stretch;
}

void CPdfSurface::Run(const TextFont& font, double x, double baseline, const QChar* text, int length)
{
    SetTextFace(*font.pdf, font.size);
    // The text matrix stretches x and flips y back with -1, so glyphs stand upright under the
    // page's downward y, on a baseline at (x, baseline).
    m_content += "BT ";
    Number(font.stretch);
    m_content += "0 0 -1 ";
    Number(x);
    Number(baseline);
    // The glyph numbers as two raw bytes each: half the size of hex digits.
    m_content += "Tm (";
    for (int i = 0; i < length; ++i) {
        const char16_t ch = text[i].unicode();
        const std::uint32_t glyph = font.pdf->Lookup(ch).index;
        font.pdf->NoteDrawn(ch);
        // Each glyph number becomes two raw bytes, high byte first, the code the face's Identity-H
        // encoding expects.
        for (const char byte : {static_cast<char>((glyph >> 8) & 0xFF), static_cast<char>(glyph & 0xFF)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                m_content += '\\';
            // A bare carriage return inside a literal string would be read as a line end and
            // change the byte, so it is written as the escape \r.
            if (byte == '\r')
                m_content += "\\r";
            else
                m_content += byte;
        }
    }
    m_content += ") Tj ET\n";
}

void CPdfSurface::Shaped(const QTextLayout& layout, const QPointF& origin, const QString& text,
                         const TextFont& font)
{
    // The characters the glyphs stand for, for whoever copies or searches the text.
    m_content += "/Span << /ActualText " + CPdfDocument::TextString(text) + " >> BDC\n";
    // Each run may use a different raw font, such as a fallback face, and each one is embedded
    // through the shared resources.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        CPdfFont& face = m_resources.FaceOf(run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // The size for Tf is the run's own pixel size, which may differ from the cell's font.
        SetTextFace(face, run.rawFont().pixelSize());
        m_content += "BT\n";
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            face.NoteGlyph(glyphs[i]);
            Number(font.stretch);
            m_content += "0 0 -1 ";
            // Each glyph gets its own text matrix at the layout's position. Only the x offset is
            // stretched, because the glyph is drawn unstretched by the layout and stretched here.
            Number(origin.x() + positions[i].x() * font.stretch);
            Number(origin.y() + positions[i].y());
            m_content += "Tm <";
            AppendHex4(m_content, glyphs[i]);
            m_content += "> Tj\n";
        }
        m_content += "ET\n";
    }
    m_content += "EMC\n";
}

void CPdfSurface::DrawTextLine(const QRect& rect, const QString& text, Qt::Alignment alignment,
                               const QColor& colour)
{
    const State& state = m_states.back();
    // No text is drawn until SetFont has been called on this page, because BeginPage clears the
    // font.
    if (state.font == nullptr || text.isEmpty())
        return;
    const TextFont& font = *state.font;
    SetFill(colour);
    const bool simple = IsSimple(text.constData(), static_cast<int>(text.size()), *font.pdf);
    // Laid out by the toolkit only when shaped: most cells are plain text.
    std::optional<QTextLayout> layout;
    double width = 0;
    // The plain path costs no layout: the width is the sum of the cached advances.
    if (simple) {
        width = Width(text.constData(), static_cast<int>(text.size()), font);
    } else {
        layout.emplace(text, font.font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout->endLayout();
        width = line.isValid() ? line.naturalTextWidth() * font.stretch : 0;
    }
    const double height = font.ascent + font.descent;
    // Only horizontal and vertical centring are handled, and anything else is placed at the left
    // or top. Example: a rect at x 100 and 200 wide with text 50 wide puts x at 175.
    const double x = (alignment & Qt::AlignHCenter) ? rect.x() + (rect.width() - width) / 2.0 : rect.x();
    const double top = (alignment & Qt::AlignVCenter) ? rect.y() + (rect.height() - height) / 2.0 : rect.y();
    // A clip is set, with its own q and Q, only when the text is wider or taller than the
    // rectangle.
    const bool clip = width > rect.width() || height > rect.height();
    if (clip) {
        Save();
        ClipRect(rect);
    }
    // The plain path needs a baseline, so it adds the ascent to the top; the shaped path is given
    // the top, because the layout's glyph positions already include their baselines.
    if (simple)
        Run(font, x, top + font.ascent, text.constData(), static_cast<int>(text.size()));
    else
        Shaped(*layout, QPointF(x, top), text, font);
    if (clip)
        Restore();
}

void CPdfSurface::DrawTextWrapped(const QRectF& rect, const QString& text, const QColor& colour)
{
    const State& state = m_states.back();
    if (state.font == nullptr || text.isEmpty())
        return;
    const TextFont& font = *state.font;
    SetFill(colour);
    const QChar* chars = text.constData();
    const int length = static_cast<int>(text.size());
    const double lineWidth = rect.width();

    // Text that is not plain is wrapped by QTextLayout and always drawn between q and Q, clipped
    // only when it overflows.
    if (!IsSimple(chars, length, *font.pdf)) {
        QTextLayout layout(text, font.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The layout measures unstretched glyphs, so it is given the width divided by the
            // stretch; Shaped multiplies the x positions back.
            line.setLineWidth(lineWidth / font.stretch);
            line.setPosition(QPointF(0, y));
            y += line.height() + font.leading;
        }
        layout.endLayout();
        // The text is clipped when the stacked lines are taller than the rectangle, or when a line
        // drawn stretched is wider than it.
        const bool clip = y > rect.height() || layout.maximumWidth() * font.stretch > lineWidth;
        Save();
        if (clip)
            ClipRect(rect.toAlignedRect());
        Shaped(layout, rect.topLeft(), text, font);
        Restore();
        return;
    }

    // Lines as the toolkit breaks them: after spaces (which may run past
    // the edge) and hyphens; inside a word only where it is wider than a line.
    struct Line {
        int first;
        int end;
    };
    std::vector<Line> lines;
    const double scale = font.size / 1000.0 * font.stretch;
    // Example: each character 10 dots wide and a line width of 50. For "one two", the space sets
    // breakAt to 4, "t" reaches 50 and still fits, and "w" would make 60 and stops the scan. The
    // line becomes "one " and the next starts at "two".
    for (int at = 0; at < length;) {
        double width = 0;
        int breakAt = -1;
        int i = at;
        for (; i < length; ++i) {
            const QChar ch = chars[i];
            const double advance = font.pdf->Lookup(ch.unicode()).advance * scale;
            if (IsSpace(ch)) {
                width += advance;
                breakAt = i + 1;
                continue;
            }
            // The i > at test puts at least one character on each line, so a character wider than
            // the line cannot stop the loop from advancing.
            if (width + advance > lineWidth && i > at)
                break;
            width += advance;
            if (ch == QLatin1Char('-') && i + 1 < length && chars[i + 1].isLetter())
                breakAt = i + 1;
        }
        int end = i;
        // Without a break point after the line's start, a word wider than the line is cut where it
        // overflowed; at the end of the text, the line takes all that is left.
        if (i < length && breakAt > at)
            end = breakAt;
        lines.push_back({at, end});
        at = end;
    }
    // The last line needs no leading below it, so n lines reach n * lineSpacing - leading below
    // the top.
    const double bottom = rect.top() + static_cast<double>(lines.size()) * font.lineSpacing - font.leading;
    const bool clip = bottom > rect.bottom();
    if (clip) {
        Save();
        ClipRect(rect.toAlignedRect());
    }
    double baseline = rect.top() + font.ascent;
    for (const Line& line : lines) {
        // Lines whose top falls below the rectangle are not written at all; the clip handles the
        // one that crosses its edge.
        if (baseline - font.ascent > rect.bottom())
            break;
        int end = line.end;
        // Trailing spaces are measured for breaking but not drawn, and a line made only of spaces
        // still takes its line spacing.
        while (end > line.first && IsSpace(chars[end - 1]))
            --end;
        if (end > line.first)
            Run(font, rect.left(), baseline, chars + line.first, end - line.first);
        baseline += font.lineSpacing;
    }
    if (clip)
        Restore();
}

void CPdfSurface::DrawTextAt(int x, int y, const QString& text, const CTextFont& face, const QColor& colour)
{
    if (text.isEmpty())
        return;
    // The font is set inside a Save, so the Restore below puts back the caller's font and any
    // colour the text changed.
    Save();
    const TextFont& font = FontOf(MakeFont(face, nullptr));
    m_states.back().font = &font;
    // A rectangle over a million dots square means the text is never clipped, and because it is
    // aligned left and top, it starts at (x, y).
    DrawTextLine(QRect(x, y, 1 << 20, 1 << 20), text, Qt::AlignLeft | Qt::AlignTop, colour);
    Restore();
}
