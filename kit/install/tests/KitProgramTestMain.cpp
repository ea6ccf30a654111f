// The entry point of the test programs that hold an install driver, make
// shell links or show the folder browser. Like every kit program they join
// COM's single-threaded apartment before anything else and stay in it for
// their whole life, so each test finds its thread as the real programs do.
#include <gtest/gtest.h>

#include "kit/ComStartup.h"

int main(int argc, char** argv)
{
    const kit::TComStartup com;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
