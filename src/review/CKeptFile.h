#pragma once

#include <string>

// One file of the user's kept beside a package's review (its disclosure
// record, its redaction regions): written whole anew through the
// file-replacing helper, readable by the user alone. One that cannot be read
// as what it should hold is set aside under a free name, never written over;
// Problem() says so until TakeProblem() takes it, once.
class CKeptFile {
  public:
    // How the file and its loss are named: "disclosure record", "a new
    // record", "outputs made now are not recorded".
    struct Words {
        std::string strWhat;
        std::string strNew;
        std::string strNotKept;
    };

    CKeptFile(std::string strFolder, std::string strPath, Words words);

    const std::string& Path() const { return m_strPath; }
    // Whether there is a file to read: false when none was made yet, or when
    // it cannot be looked at (Problem() says so, and nothing is written).
    bool Exists();
    // The file cannot be read as what it should hold (strWhy): set aside.
    void SetAside(const std::string& strWhy);
    // Writes the whole file anew; false with the reason.
    bool Write(const std::string& strText, std::string& strError) const;

    const std::string& Problem() const { return m_strProblem; }
    std::string TakeProblem();

  private:
    std::string m_strFolder;
    std::string m_strPath;
    Words m_words;
    std::string m_strProblem;
    // A file that could be neither read nor moved aside is left as it is.
    bool m_bBlocked = false;
};
