// Universal character names, escapes beside GBK text, and what stays as written.
#include <cstdio>
#include <cstring>

int main() {
    std::puts("\u4e2d\u6587 and \U00004E66");
    std::puts("\x41中\101文\"引\"\\");
    std::printf("%d %d %d\n", '中', '\'', 1'000'000);
    std::printf("%zu %zu\n", std::strlen(u8"中"), sizeof(L"中") / sizeof(wchar_t));
    std::puts("续\
行");
}
