#include "tests/controls/ControlsTests.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The system lower case is read from the locale on first use: these tests
    // run as on a Bulgarian system, whose ANSI code page is 1251.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "bg_BG.UTF-8", 1);

    int status = 0;
    for (auto create : {CreateSystemLowerCaseTest, CreateBibleComboBoxTest, CreateLargeListBoxTest,
                        CreateSuggestionListTest}) {
        std::unique_ptr<QObject> test = create();
        status |= QTest::qExec(test.get(), argc, argv);
    }
    return status;
}
