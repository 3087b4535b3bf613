// GoogleTest's main for the web build: the runner calls main without
// arguments, and GoogleTest wants its program's name.
#include <gtest/gtest.h>

int main() {
    char name[] = "platform_tests";
    char* arguments[] = {name, nullptr};
    int count = 1;
    ::testing::InitGoogleTest(&count, arguments);
    return RUN_ALL_TESTS();
}
