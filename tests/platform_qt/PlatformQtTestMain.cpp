/*
 * Runs each platform test object in turn under one QApplication and ORs their qExec results, so
 * the exit status is nonzero if any test failed.
 */
#include "tests/platform_qt/PlatformQtTests.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    for (auto create : {CreateRichEditTest, CreateClipboardViewerTest, CreateHelpViewerTest,
                        CreateTerminationSignalsTest, CreateX11ClipboardTest}) {
        std::unique_ptr<QObject> test = create();
        status |= QTest::qExec(test.get(), argc, argv);
    }
    return status;
}
