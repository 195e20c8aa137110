#pragma once

#include "review/ReviewDocument.h"

#include <string>
#include <vector>

// The review of one package kept for this user, outside the package: one
// file per package under the user's data folder, named by the package's
// review identity. Every change writes the whole file anew through the
// file-replacing helper, so a crash loses at most the change being made.
//
// A file there that cannot be read as this package's review (broken,
// another program's, too large, not a regular file) is never overwritten:
// it is moved aside under another name, and Problem() says so until
// TakeProblem() takes it, once.
class CReviewStore {
  public:
    // The folder of this user's reviews: $XDG_DATA_HOME/qvvplayer/reviews, or
    // ~/.local/share/qvvplayer/reviews; empty when neither names a folder.
    static std::string ReviewsFolder();

    // The review of the package with this identity in strFolder (made when
    // the first marker is kept), read at once.
    CReviewStore(std::string strFolder, std::string strIdentity, std::string strIdentitySource,
                 std::string strPackageName);

    const std::string& FilePath() const { return m_strPath; }
    const ReviewDocument& Review() const { return m_review; }
    const std::vector<Marker>& Markers() const { return m_review.markers; }
    const Marker* Find(const std::string& strId) const;

    // Each change is kept only once the file holds it: false (the markers as
    // before, Error() saying why) when the file could not be written.
    bool Add(Marker marker);
    bool Replace(const Marker& marker); // the marker with the same id
    bool Remove(const std::string& strId);

    struct ImportCount {
        std::size_t added = 0;
        std::size_t duplicates = 0;
    };
    // Adds another reviewer's markers of this package, each with its own
    // author; one that names the same file content, frame and title as one
    // already here is left out. False when the text is no review of this
    // package (Error() says why) or the file could not be written.
    bool Import(const std::string& strJson, ImportCount& count);

    const std::string& Error() const { return m_strError; }
    // What happened to a file that could not be read, once.
    std::string TakeProblem();
    const std::string& Problem() const { return m_strProblem; }

  private:
    void Load();
    void KeepAside(const std::string& strWhy);
    bool Save(const ReviewDocument& review);

    std::string m_strFolder;
    std::string m_strPath;
    ReviewDocument m_review;
    std::string m_strError;
    std::string m_strProblem;
    // A file that could be neither read nor moved aside stays as it is:
    // nothing is written over it.
    bool m_bBlocked = false;
};

// A new marker id: 32 random hex digits.
std::string NewMarkerId();
// The user's name for "made by": the account's full name, else its login.
std::string CurrentReviewerName();
// The time now in UTC, "2026-12-14T05:41:23Z".
std::string UtcNowText();
