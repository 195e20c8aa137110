#pragma once

// Fixtures of the snapshot tests: pictures on disk, a receiver for the
// snapshot messages, and a hand that closes the next modal window.

#include "snapshots/CSnapshotRequest.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QPainter>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace qvvtest {

// A picture with a recognisable layout: four coloured quadrants and a white
// one-pixel border, so that scaled copies show where they were drawn.
inline QImage TestPicture(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, nWidth / 2, nHeight / 2, QColor(200, 30, 30));
    painter.fillRect(nWidth / 2, 0, nWidth - nWidth / 2, nHeight / 2, QColor(30, 200, 30));
    painter.fillRect(0, nHeight / 2, nWidth / 2, nHeight - nHeight / 2, QColor(30, 30, 200));
    painter.fillRect(nWidth / 2, nHeight / 2, nWidth - nWidth / 2, nHeight - nHeight / 2,
                     QColor(200, 200, 30));
    return image;
}

// Writes the test picture as a PNG (through Qt's own writer, so the code
// under test reads a file it did not write). Returns its path.
// A snapshot request for the picture at strPath, as a key makes it.
inline CSnapshotRequest Request(const QString& strPath, const QString& strSourceName = {},
                                std::int64_t nMediaTime = -1, bool bWritten = true)
{
    CSnapshotRequest request;
    request.strPath = strPath;
    request.strSourceName = strSourceName;
    request.nMediaTime = nMediaTime;
    request.bWritten = bWritten;
    return request;
}

inline QString WritePng(const TempFolder& folder, const std::string& strName, int nWidth, int nHeight)
{
    const QString strPath = QString::fromStdString(folder.Path(strName));
    TestPicture(nWidth, nHeight).save(strPath, "PNG");
    return strPath;
}

// Closes the next modal window (message box or dialog) that opens, after
// noting its title and text, with the given action done to it first.
class ModalCloser {
  public:
    // szClass: act only on a modal window of that class (any by default).
    explicit ModalCloser(std::function<void(QWidget*)> act = {}, const char* szClass = nullptr)
        : m_act(std::move(act))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, szClass] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal == nullptr || !pModal->isVisible() ||
                (szClass != nullptr && !pModal->inherits(szClass)))
                return;
            m_timer.stop();
            m_strTitle = pModal->windowTitle();
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
                m_strText = pBox->text();
            if (m_act)
                m_act(pModal);
            else
                pModal->close();
            m_bSeen = true;
        });
        m_timer.start();
    }
    bool Seen() const { return m_bSeen; }
    const QString& Title() const { return m_strTitle; }
    const QString& Text() const { return m_strText; }

  private:
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    bool m_bSeen = false;
    QString m_strTitle;
    QString m_strText;
};

} // namespace qvvtest
