// lorvu-test-relay TARGET_PORT: the loopback relay for the session tests. It prints the port it
// listens on, then reads commands from its input, one a line: "kill" lets the links open now die
// without a word (a link that a sleep or a NAT killed), "close" closes them. It ends at the end of
// its input.
#include "LoopbackProxy.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lorvu-test-relay TARGET_PORT\n");
        return 2;
    }
    LoopbackProxy relay(quint16(std::atoi(argv[1])));
    std::printf("%u\n", unsigned(relay.port()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "kill")
            relay.killLinksSilently();
        else if (line == "close")
            relay.closeLinks();
    }
    return 0;
}
