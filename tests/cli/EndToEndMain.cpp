// The end-to-end tests run with a QCoreApplication, as the Qt classes they use expect (its locale
// set from the environment, as a program's is).

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
