// Entry point of the test programs that make widgets: one QApplication for
// the whole run (on the display the test command provides), then every test.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
