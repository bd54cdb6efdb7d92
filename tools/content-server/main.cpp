// content-server --root DIR [--host 127.0.0.1] [--port N] [--collect FILE [--collect-keys CONFIG]]
// Serves the files below DIR until interrupted; port 0 picks a free port. The first line
// on stdout says where it listens, for scripts that start it. With --collect it also
// collects analytics batches into FILE, on a port of its own ("collecting on URL"),
// checking signatures with the secret keys of the analytics configuration CONFIG.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "tools/content-server/collector.hpp"
#include "tools/content-server/content-server.hpp"

namespace {
int usage(const char* why) {
    if (why) std::cerr << "content-server: " << why << "\n";
    std::cerr << "usage: content-server --root DIR [--host ADDRESS] [--port N] [--collect FILE [--collect-keys CONFIG]]\n";
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    std::string root, host = "127.0.0.1", collect, collectKeys;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(nullptr);
            return 0;
        }
        if (!hasValue) return usage(("missing value for " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--collect") {
            collect = value;
        } else if (arg == "--collect-keys") {
            collectKeys = value;
        } else if (arg == "--host") {
            host = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || n < 0 || n > 65535) return usage("bad port");
            port = static_cast<int>(n);
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    std::error_code ec;
    if (root.empty()) return usage("--root is required");
    if (!std::filesystem::is_directory(root, ec)) return usage(("not a directory: " + root).c_str());

    // Signals are taken by sigwait below, never by the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tilsora::ContentServer server(root);
    const int bound = server.start(host, port);
    if (bound < 0) {
        std::cerr << "content-server: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "listening on " << server.baseUrl() << std::endl;

    std::unique_ptr<tilsora::Collector> collector;
    if (!collect.empty()) {
        tilsora::CollectorOptions co;
        co.file = collect;
        if (!collectKeys.empty()) {
            std::string error;
            co.secrets = tilsora::collectorSecretsFrom(collectKeys, error);
            if (!error.empty()) std::cerr << "content-server: " << error << "\n";
        }
        collector = std::make_unique<tilsora::Collector>(co);
        if (collector->start(host, 0) < 0) {
            std::cerr << "content-server: cannot collect on " << host << "\n";
            return 1;
        }
        std::cout << "collecting on " << collector->url() << (co.secrets.empty() ? "" : " (signatures checked)")
                  << std::endl;
    }

    int received = 0;
    sigwait(&signals, &received);
    if (collector) collector->stop();
    server.stop();
    return 0;
}
