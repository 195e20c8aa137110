#pragma once

// An application object with a small package and its main window, as the
// start-up makes them, for the tests of the window and its play list.

#include "app/CQVVApp.h"
#include "app/CQVVPlayerDoc.h"
#include "player/CMainFrame.h"
#include "player/CPlayListTreeCtrl.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace qvvtest {

// A log the audit reader reads whole: one entry.
inline std::string AuditLogText(const std::string& strEvent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<qvva recordingEventID=\"RE-" +
           strEvent + "\" version=\"1\">\n  <entry reid=\"RE-" + strEvent +
           "\" action=\"ImportRE\" type=\"RecordingEvent\" event=\"IMP-1\" dateTime=\"2015-06-12T11:30:00Z\""
           " user=\"u1\" userName=\"A\" user2=\"-\" user2Name=\"N/A\">Imported.</entry>\n</qvva>\n";
}

// Events named by their prefix, each with two camera folders of three
// videos; only the first event has an audit log. The videos are empty
// files: the library lists them by name.
inline void MakePackage(const TempFolder& folder, const std::string& strPackage,
                        std::initializer_list<const char*> arrPrefixes)
{
    bool bFirst = true;
    for (const char* strPrefix : arrPrefixes) {
        const std::string strEvent = strPackage + "/" + strPrefix + "_20150612_093000";
        for (int nCamera = 1; nCamera <= 2; ++nCamera)
            for (int nVideo = 1; nVideo <= 3; ++nVideo)
                folder.File(strEvent + "/" + std::to_string(nCamera) + "/" + strPrefix + "_2015061209300" +
                            std::to_string(nVideo) + "_" + std::to_string(nCamera) + ".ts");
        if (bFirst)
            folder.File(strEvent + "/" + strPrefix + ".qvva", AuditLogText(strPrefix));
        bFirst = false;
    }
}

class ShellFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvin Video Player"));
        QCoreApplication::setApplicationName(QStringLiteral("QVVPlayer"));
        MakePackage(m_folder, "pkg", {"CAR01", "CAR02"});
        m_app.SetBaseFolder(m_folder.Path("pkg"));
        m_app.LoadVideoLibrary();
        ASSERT_EQ(m_app.Library().GetSize(), 2);
        m_pFrame = m_app.CreateMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
        WaitForFill();
    }

    void WaitForFill()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Tree().IsFilling(); }, 10000));
    }

    CPlayListTreeCtrl& Tree() const { return m_pFrame->PlayListTree(); }
    CQVVPlayerDoc& Doc() const { return *m_app.GetDocument(); }

    TempFolder m_folder{"qvvshell"};
    CQVVApp m_app;
    CMainFrame* m_pFrame = nullptr;
};

} // namespace qvvtest
