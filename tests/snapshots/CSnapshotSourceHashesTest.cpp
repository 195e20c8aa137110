// The source video's SHA-256 carried by snapshots: known at once or once it
// arrives, in the viewer's tooltip (as plain text) and in saved files.

#include "SnapshotTestSupport.h"

#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CSnapshotSourceHashes.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

using qvvtest::TempFolder;

namespace {

// Checks that a snapshot carries its source video's SHA-256. A hash the lookup function already
// knows is attached as the snapshot is added, and a missing one reads "not known yet" until
// OnFileHashed delivers it for that exact path. Tooltips are compared as plain text, so tag-like
// characters in a file name must come through as literal text. A hash once attached is not
// replaced by a later report, and a written JPEG holds the hash text.
const QString kKnown(64, QLatin1Char('a'));
// Both hashes are 64 characters, the length of a SHA-256 written in hex.
const QString kLater(64, QLatin1Char('b'));

// The text a tooltip shows.
QString Shown(const QString& toolTip)
{
    // QTextDocument parses the tooltip as HTML and returns what a reader sees, so an escaped
    // "&lt;b&gt;" comes back as "<b>", while a real tag would vanish.
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(SnapshotSourceHashes, TheSourceHashIsCarriedOnceKnownAndShownAsPlainText)
{
    TempFolder folder;
    CThumbnailListCtrl list;
    // Only /pkg/known.mp4 has a hash at once; every other path gets an empty string, so those
    // snapshots start without one.
    CSnapshotSourceHashes hashes(list, [](const QString& path) {
        return path == QStringLiteral("/pkg/known.mp4") ? kKnown : QString();
    });

    const auto add = [&](const QString& name, const QString& path) {
        // Naming each file by the current viewer count gives s0.png, s1.png and s2.png, so the
        // three pictures never overwrite each other.
        auto snapshot = std::make_unique<CSnapShot>(
            qvvtest::WritePng(folder, "s" + std::to_string(list.GetViewerCount()) + ".png", 64, 48), name,
            1000);
        snapshot->SetSourcePath(path);
        return list.AddSnapshot(std::move(snapshot));
    };
    CSnapShotWnd* pKnown = add(QStringLiteral("known.mp4"), QStringLiteral("/pkg/known.mp4"));
    // Name and path hold "<b>" tags: if the tooltip did not escape them, its plain text would lose
    // them.
    CSnapShotWnd* pLater = add(QStringLiteral("<b>later</b>.mp4"), QStringLiteral("/pkg/<b>later</b>.mp4"));
    CSnapShotWnd* pOther = add(QStringLiteral("other.mp4"), QStringLiteral("/pkg/other.mp4"));

    EXPECT_EQ(pKnown->Snapshot()->SourceSha256(), kKnown);
    EXPECT_EQ(Shown(pKnown->toolTip()), "Source Video: known.mp4\nSource Video SHA-256: " + kKnown);
    EXPECT_EQ(pLater->Snapshot()->SourceSha256(), "");
    EXPECT_EQ(Shown(pLater->toolTip()),
              "Source Video: <b>later</b>.mp4\nSource Video SHA-256: not known yet");

    // Matched by the full source path, so only this snapshot takes kLater and the other one stays
    // empty.
    hashes.OnFileHashed(QStringLiteral("/pkg/<b>later</b>.mp4"), kLater);
    EXPECT_EQ(pLater->Snapshot()->SourceSha256(), kLater);
    EXPECT_EQ(Shown(pLater->toolTip()), "Source Video: <b>later</b>.mp4\nSource Video SHA-256: " + kLater);
    EXPECT_EQ(pOther->Snapshot()->SourceSha256(), "");
    // A hash once carried stays the one of the frame's time.
    hashes.OnFileHashed(QStringLiteral("/pkg/known.mp4"), kLater);
    EXPECT_EQ(pKnown->Snapshot()->SourceSha256(), kKnown);

    // Saved files name it.
    ASSERT_TRUE(pLater->Snapshot()->LoadPicture());
    QString strError;
    const QString saved = QString::fromStdString(folder.Path("saved.jpg"));
    ASSERT_TRUE(pLater->Snapshot()->WritePicture(saved, CImageEx::Format::Jpeg, strError))
        << strError.toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched, so the hash line must be stored in the JPEG as UTF-8 text.
    EXPECT_TRUE(file.readAll().contains(("Source Video SHA-256: " + kLater).toUtf8()));
}

} // namespace
