// Test main for tests that make widgets: Qt's offscreen platform, whatever
// display the machine has, so geometry and pixels are the same everywhere.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test programs do not sit where the launcher is, from where the picture
    // loader finds its metafile helper: point it at the one just built.
    if (qEnvironmentVariableIsEmpty("LURVIKA_METAFILE_HELPER"))
        qputenv("LURVIKA_METAFILE_HELPER", LURVIKA_METAFILE_HELPER);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
