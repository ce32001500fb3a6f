#include <QApplication>

#include <gtest/gtest.h>

// The history list is a widget; it needs the application object.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
