/*
 * Keeps the fonts and pictures that every page of one document shares, together with a single
 * resource dictionary. The dictionary's object number is taken in the constructor, so each page
 * can name it at once. Pictures are written into the document the first time they are used. Fonts
 * are only collected here and are written by Write after the last page, once their glyphs are
 * known. Resource names come from the order of first use, F1, F2, … for fonts and I1, I2, … for
 * pictures.
 */
#include "auditdlg/CPdfResources.h"

#include "auditdlg/CPdfDocument.h"
#include "auditdlg/CPdfFont.h"

#include <QImage>
#include <QRawFont>

#include <algorithm>

// The dictionary number is taken before any other object of these resources, and the dictionary
// itself is written last, by Write.
CPdfResources::CPdfResources(CPdfDocument& document) : m_document(document), m_nObject(document.NewObject())
{
}

CPdfResources::~CPdfResources() = default;

CPdfFont& CPdfResources::FaceOf(const QRawFont& face)
{
    // Faces with the same family, style name, weight and style share one embedded font, whatever
    // pixel size each QRawFont has.
    const QString key = face.familyName() + QLatin1Char('|') + face.styleName() + QLatin1Char('|') +
                        QString::number(face.weight()) + QLatin1Char('|') + QString::number(face.style());
    auto found = m_faces.find(key);
    if (found == m_faces.end()) {
        // The name counts the faces made before, so the third face becomes "F3"; the font is held
        // by unique_ptr so that references handed out stay valid as the map grows.
        auto made = std::make_unique<CPdfFont>(face, "F" + std::to_string(m_faces.size() + 1));
        m_faceOrder.push_back(made.get());
        found = m_faces.emplace(key, std::move(made)).first;
    }
    return *found->second;
}

const std::string& CPdfResources::ImageName(const QImage& image)
{
    // A QImage's cacheKey is the same for copies that share pixel data, so the same picture drawn
    // on many pages is embedded once.
    auto found = m_images.find(image.cacheKey());
    if (found != m_images.end())
        return found->first;

    // Colours and, unless every pixel is opaque, their alpha as a soft mask.
    // A picture without alpha (a decoded frame) is copied a row at a time.
    std::string colours;
    std::string alpha;
    bool opaque = true;
    // Exactly one of rgb and rgba is made, chosen by whether the picture has an alpha channel; the
    // other stays null and its loop below does nothing.
    const QImage rgb = image.hasAlphaChannel() ? QImage() : image.convertToFormat(QImage::Format_RGB888);
    const QImage rgba = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGBA8888) : QImage();
    if (!rgb.isNull()) {
        // Rows are copied one at a time because QImage scan lines are padded to four bytes: a
        // picture 5 pixels wide has 15 bytes of colour in a 16-byte line.
        const std::size_t nRow = static_cast<std::size_t>(rgb.width()) * 3;
        colours.resize(nRow * static_cast<std::size_t>(rgb.height()));
        for (int y = 0; y < rgb.height(); ++y)
            std::copy_n(reinterpret_cast<const char*>(rgb.constScanLine(y)), nRow,
                        colours.data() + nRow * static_cast<std::size_t>(y));
    }
    // Splits each RGBA pixel into three colour bytes and one alpha byte, while noting whether any
    // alpha byte is below fully opaque.
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            colours.append(reinterpret_cast<const char*>(line + 4 * x), 3);
            alpha += static_cast<char>(line[4 * x + 3]);
            opaque = opaque && line[4 * x + 3] == 0xFF;
        }
    }
    const std::string picture = "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width()) +
                                " /Height " + std::to_string(image.height()) + " /BitsPerComponent 8";
    std::string mask;
    // A mask is written only if some pixel is not opaque; a picture with an alpha channel but no
    // transparency is embedded without one.
    if (!opaque) {
        const int maskObject = m_document.NewObject();
        m_document.WriteStream(maskObject, picture + " /ColorSpace /DeviceGray", std::move(alpha), true);
        mask = " /SMask " + std::to_string(maskObject) + " 0 R";
    }
    const int object = m_document.NewObject();
    m_document.WriteStream(object, picture + " /ColorSpace /DeviceRGB" + mask, std::move(colours), true);
    // Written pictures are named by their count, so the second one becomes "I2"; the returned name
    // lives in the hash.
    return m_images.insert(image.cacheKey(), {"I" + std::to_string(m_images.size() + 1), object})->first;
}

// Call once, after the last page: each font is written only now, so its widths and character map
// cover every glyph drawn on any page.
void CPdfResources::Write()
{
    std::string fonts;
    // Fonts are numbered and written in the order they were first used, matching their names.
    for (CPdfFont* face : m_faceOrder) {
        const int number = m_document.NewObject();
        face->Write(m_document, number);
        fonts += "/" + face->GetResourceName() + " " + std::to_string(number) + " 0 R ";
    }
    std::string images;
    for (auto image = m_images.cbegin(); image != m_images.cend(); ++image)
        images += "/" + image->first + " " + std::to_string(image->second) + " 0 R ";
    m_document.WriteObject(m_nObject, "<< /ProcSet [/PDF /Text /ImageC] /Font << " + fonts +
                                          ">> /XObject << " + images + ">> >>");
}
