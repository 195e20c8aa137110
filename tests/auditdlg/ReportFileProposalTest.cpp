// The file the audit report's print dialog proposes: named after the
// recording event, in the user's documents folder, never in the package.

#include "AuditDialogTestSupport.h"
#include "auditdlg/AuditReportFileName.h"
#include "auditdlg/CAuditLogDlg.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace auditdlg_test;

namespace {

// HOME, the XDG configuration (where the documents folder is named) and the
// current folder, set for one test and put back after it.
class UserPlace {
  public:
    // The initialisers save the old values before the body changes them, so the destructor can put
    // back exactly what was there.
    UserPlace(const std::string& home, const std::string& current)
        : m_home(Saved("HOME")), m_config(Saved("XDG_CONFIG_HOME")), m_current(QDir::currentPath())
    {
        setenv("HOME", home.c_str(), 1);
        // Pointing XDG_CONFIG_HOME under the new home makes home/.config/user-dirs.dirs the file
        // the cases write to name the documents folder.
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        // The current folder becomes the package, so a proposal taken from the current folder
        // would land inside it.
        EXPECT_TRUE(QDir::setCurrent(QString::fromStdString(current)));
    }
    ~UserPlace()
    {
        Restore("HOME", m_home);
        Restore("XDG_CONFIG_HOME", m_config);
        QDir::setCurrent(m_current);
    }
    // Copying is deleted, since a copy would restore the environment a second time.
    UserPlace(const UserPlace&) = delete;
    UserPlace& operator=(const UserPlace&) = delete;

  private:
    // Keeps "unset" apart from "set to empty", so Restore can unset a variable that was absent
    // instead of leaving it empty.
    static std::optional<std::string> Saved(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> m_home;
    std::optional<std::string> m_config;
    QString m_current;
};

// Presses Print in the Audit Log dialog and returns the file name the print
// dialog shows, then cancels it. QVV_KEEP_SHOTS=<file> saves a picture of it.
QString ProposedByPrintButton(CAuditLogDlg& dialog)
{
    // The placeholder stays if the timed lambda finds no print dialog, so the caller's EXPECT
    // shows what went wrong.
    QString proposed = QStringLiteral("(no print dialog)");
    // The timer is armed before the click. proposed is captured by reference, so the test relies
    // on the click not returning until the print dialog it opens has been handled here.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); }, 5000));
        auto* pPrint = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        const auto* pName = pPrint->findChild<QLineEdit*>(QStringLiteral("filename"));
        proposed = pName != nullptr ? pName->text() : QStringLiteral("(no file name field)");
        if (const char* keep = std::getenv("QVV_KEEP_SHOTS")) {
            QTest::qWait(200);
            pPrint->grab().save(QString::fromLocal8Bit(keep));
        }
        // reject() closes the print dialog without printing, so nothing is written anywhere.
        pPrint->reject();
    });
    QTest::mouseClick(&dialog.GetPrintButton(), Qt::LeftButton);
    return proposed;
}

TEST(ReportFileProposal, DocumentsFolderOrHomeNeverThePackageWhereverTheProgramStarted)
{
    const qvvtest::TempFolder folder;
    const std::string home = folder.Folder("home");
    const std::string package = folder.Folder("home/cases/pkg/EVT");
    folder.Folder("home/.config");
    const CAuditLog log = LoadLog(ManyImports(2), "RE-CAR12-0001");
    const QString name = QStringLiteral("RE-CAR12-0001-audit-report.pdf");

    // The last case names the package as the documents folder; the proposal must then skip it and
    // fall back to home.
    const struct {
        const char* what;
        const char* documents; // made under home; nullptr: none
        const char* userDirs;  // the line naming the documents folder; nullptr: none
        std::string expected;
    } cases[] = {
        // The program started inside the package, which lies under home: the
        // dialog's own proposal would be the package.
        {"documents folder", "Documents", nullptr, home + "/Documents"},
        {"documents folder named by the user", "Papers", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
         home + "/Papers"},
        {"no documents folder", nullptr, nullptr, home},
        {"documents folder inside the package", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/cases/pkg/EVT\"\n", home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers from the previous case are removed, so each case sees only its own documents
        // folder and user-dirs.dirs.
        std::filesystem::remove_all(home + "/Documents");
        std::filesystem::remove_all(home + "/Papers");
        std::filesystem::remove(home + "/.config/user-dirs.dirs");
        if (c.documents != nullptr)
            folder.Folder(std::string("home/") + c.documents);
        if (c.userDirs != nullptr)
            folder.File("home/.config/user-dirs.dirs", c.userDirs);
        // Scoped to the loop body, so HOME, XDG_CONFIG_HOME and the current folder are put back
        // after each case.
        const UserPlace place(home, package);

        CAuditLogDlg dialog(log);
        dialog.SetEvidenceFolders({QString::fromStdString(folder.Path("home/cases/pkg"))});
        EXPECT_EQ(ProposedByPrintButton(dialog).toStdString(), c.expected + "/" + name.toStdString());
        // The package folder is still empty after every case: nothing was written into it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(package), {}), 0);
    }
}

TEST(ReportFileProposal, TheEventsIdBecomesAPlainFileName)
{
    const struct {
        std::string id;
        QString expected;
    } cases[] = {
        {"RE-42", QStringLiteral("RE-42-audit-report.pdf")},
        {"", QStringLiteral("audit-report.pdf")},
        {"../../etc/x", QStringLiteral("_.._etc_x-audit-report.pdf")},
        {"a/b\\c:d*e?f\"g<h>i|j", QStringLiteral("a_b_c_d_e_f_g_h_i_j-audit-report.pdf")},
        {"line\nbreak\ttab\x7f", QStringLiteral("line_break_tab_-audit-report.pdf")},
        {" .hidden. ", QStringLiteral("hidden-audit-report.pdf")},
        {"..", QStringLiteral("audit-report.pdf")},
        {std::string(300, 'x'), QString(100, QLatin1Char('x')) + QStringLiteral("-audit-report.pdf")},
        {"Einsatz Ü 7", QStringLiteral("Einsatz Ü 7-audit-report.pdf")},
        {"\xe2\x80\xae"
         "fdp.exe",
         QStringLiteral("_fdp.exe-audit-report.pdf")},
    };
    // Traces: "../../etc/x" becomes ".._.._etc_x" once each slash is '_', and losing its leading
    // dots gives "_.._etc_x". Trimming spaces and dots turns ".." into nothing, so no "-" is
    // prefixed. The 300 x's are cut to 100.
    for (const auto& c : cases)
        EXPECT_EQ(AuditReportFileName(c.id).toStdString(), c.expected.toStdString()) << c.id;
}

} // namespace
