// Text the preprocessor skips or prints is no literal.
#include <cstdio>

#if 0
#error it's off
don't "lex" this
#endif
#define GREETING "你好"

int main() { std::puts(GREETING "，" "世界"); }
