#include <cstdio>

int main() {
    std::fputs("usage: kolibra-cli COMMAND ...\n", stderr);
    return 2;
}
