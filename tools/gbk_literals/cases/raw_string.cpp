// A raw string over several lines, with quotes and backslashes in it.
#include <cstdio>

int main() {
    std::fputs(R"(第一行 "引号" \n
第二行 \ 反斜杠
)", stdout);
    std::fputs(R"x(书籍)"期刊)x", stdout);
}
