#pragma once

#include "auditdlg/CDrawingSurface.h"
#include "auditdlg/CPdfResources.h"

#include <QPointF>
#include <QSizeF>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPdfDocument;
class CPdfFont;
class QTextLayout;

// Pages of a PDF document as a drawing surface, in the dots of a printer of
// the given resolution. Text is laid out here: characters the face holds,
// written left to right, take a short path (one lookup per character, the
// face's own advances); anything else (right-to-left or combining script,
// control characters, characters another face must supply) is shaped by the
// toolkit and placed glyph by glyph, with its characters kept for copying.
// Faces and pictures go to the resources the pages share.
class CPdfSurface : public CDrawingSurface {
  public:
    // Refers to the document, which must outlive the surface.
    CPdfSurface(CPdfDocument& document, double dotsPerInch);
    ~CPdfSurface() override;

    // Starts a page of the size in points, whose dot (0, 0) lies at `origin` points
    // from its top-left corner.
    void BeginPage(const QSizeF& size, const QPointF& origin);
    void EndPage();
    // The faces and pictures the pages use, to be written after the last page.
    CPdfResources& GetResources() { return m_resources; }

    void Save() override;
    void Restore() override;
    void Translate(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    void ClipRect(const QRect& rect) override;
    void SetFont(const QFont& font) override;
    void DrawLine(const QPointF& from, const QPointF& to, const QColor& colour) override;
    void DrawBox(const QRect& rect, const QColor& outline, const QColor& fill) override;
    void DrawImage(const QRect& target, const QImage& image) override;
    void DrawTextLine(const QRect& rect, const QString& text, Qt::Alignment alignment,
                      const QColor& colour) override;
    void DrawTextWrapped(const QRectF& rect, const QString& text, const QColor& colour) override;
    void DrawTextAt(int x, int y, const QString& text, const CTextFont& face, const QColor& colour) override;

  private:
    // A face at a size, as text is laid out in it.
    struct TextFont {
        QFont font;
        CPdfFont* pdf = nullptr;
        double size = 0;    // in current units
        double stretch = 1; // horizontal scale of the glyphs
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double lineSpacing = 0;
    };
    struct State {
        const TextFont* font = nullptr;
        QColor stroke = Qt::black;
        QColor fill = Qt::black;
        // The face and size text is set in (a part of the PDF state too).
        const CPdfFont* textFace = nullptr;
        double textSize = 0;
    };

    const TextFont& FontOf(const QFont& font);
    // True when every character takes the short path in this face.
    bool IsSimple(const QChar* text, int length, CPdfFont& face) const;
    double Width(const QChar* text, int length, const TextFont& font) const;
    void Run(const TextFont& font, double x, double baseline, const QChar* text, int length);
    // Shaped text: the layout's glyphs placed at origin.
    void Shaped(const QTextLayout& layout, const QPointF& origin, const QString& text, const TextFont& font);
    void SetStroke(const QColor& colour);
    void SetFill(const QColor& colour);
    void SetTextFace(const CPdfFont& face, double size);
    void Number(double value);
    void Colour(const QColor& colour, const char* op);

    CPdfDocument& m_document;
    CPdfResources m_resources;
    double m_dDotsPerInch;
    QSizeF m_pageSize;
    std::string m_content;
    std::vector<State> m_states;
    std::map<QString, std::unique_ptr<TextFont>> m_textFonts;
};
