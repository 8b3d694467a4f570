// Demo peer: runs the web-service stand-in on the loopback address until
// interrupted. Point the program at it with the setting
// WebService/BaseUrl=http://127.0.0.1:<port> in <root>/settings.ini. The
// codes it would have e-mailed are printed here, since no mail leaves.
#include "WebServiceStandIn.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    kdsim::WebServiceStandIn::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            options.port = static_cast<uint16_t>(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-changelog") == 0) {
            options.changelogAvailable = false;
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--no-changelog]\n", argv[0]);
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server's threads start, so only sigwait sees them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    kdsim::WebServiceStandIn server(options);
    server.setCodeSink([](const std::string &email, const std::string &code) {
        std::printf("Validation code for %s: %s\n", email.c_str(), code.c_str());
        std::fflush(stdout);
    });
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(options.port));
        return 1;
    }
    std::printf("Web-service stand-in listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
