#pragma once

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPdfDocument;
class CPdfFont;
class QImage;
class QRawFont;

// The faces and pictures that a document's pages share: each embedded once,
// however many pages use it, under a name the pages' contents refer to, and
// listed in one resource dictionary written after the last page.
class CPdfResources {
  public:
    // Refers to the document, which must outlive the resources; numbers the
    // dictionary's object, which every page names.
    explicit CPdfResources(CPdfDocument& document);
    ~CPdfResources();

    int GetObject() const { return m_nObject; }
    // The embedded face for a face of the toolkit, made on first use.
    CPdfFont& FaceOf(const QRawFont& face);
    // The name of the picture, written into the document on first use.
    const std::string& ImageName(const QImage& image);
    // Writes the faces and the dictionary; after the last page.
    void Write();

  private:
    CPdfDocument& m_document;
    int m_nObject = 0;
    std::map<QString, std::unique_ptr<CPdfFont>> m_faces;
    // In the order they were made, which gives their names.
    std::vector<CPdfFont*> m_faceOrder;
    // Pictures by their key: name and object number.
    QHash<qint64, std::pair<std::string, int>> m_images;
};
