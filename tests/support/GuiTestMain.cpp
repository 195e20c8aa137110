// Entry point of the test programs that make widgets: one QApplication for
// the whole run (on the display the test command provides), then every test.

#if QVV_TEST_PLAYS_MEDIA
#include "engine/EngineEnvironment.h"
#endif

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#if QVV_TEST_PLAYS_MEDIA
    // Before any thread starts: the engine reads its plugin folder from the environment.
    PointEngineAtPluginsFolder();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
