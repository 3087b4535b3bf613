// Comments the lexer must end where the compiler does.
#include <cstdio>

int main() {
    /*/ it's "not" the end: */ std::puts("注释之后");
    // a line comment goes on \
    after a backslash: it's "still" the comment
    std::puts("续行之后");
    std::puts("行内/*不是注释*/与//也不是");
}
