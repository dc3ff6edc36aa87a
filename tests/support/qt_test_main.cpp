// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the tests that need widgets: an offscreen QApplication with temporary user folders.
#include "support/user_folders.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    vexa::test::useTemporaryUserFolders(home.path());
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
