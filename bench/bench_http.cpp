// KHttp against plain libcurl: one GET of a 1 KiB answer from one loopback
// server (a thread of this program, plain HTTP, a new connection a request),
// through KHttp (multi interface with stop-event and deadline polling,
// header assembly, path escaping) and through a bare libcurl easy handle
// with the same connection settings. Goal: KHttp's time per request at most
// 1.25 times libcurl's, from the median of the repetitions.

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "netio/http/KHttp.h"

namespace {

// Fetches the same small answer from a server thread in this process, once through a bare libcurl
// handle and once through KHttp. Both loops make their client anew for each request and check for
// a body of 1024 bytes. MedianReporter picks the medians out of the benchmark results as they are
// reported, and main prints their ratio once all runs are done.
constexpr double kGoal = 1.25;

// Serves one connection at a time: reads a request, sends the fixed answer and closes.
class LoopbackServer {
public:
    LoopbackServer() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the system picks a free one, and getsockname below reads back
        // which it was.
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 64);
        socklen_t n = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        // Started last, when the socket and the port that the thread and its clients need are set.
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // The flag is set first. The shutdown then makes a blocked accept4 fail on Linux, Serve
        // returns to its loop test and sees the flag, and join waits for that.
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_thread.join();
    }
    uint16_t Port() const { return m_port; }

private:
    void Serve() {
        // The announced length, the number of characters and the size both benchmarks check must
        // stay the same.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 1024\r\nConnection: close\r\n\r\n" +
                                   std::string(1024, 'k');
        while (!m_stop) {
            const int c = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::string request;
            char buffer[2048];
            // A GET ends with the blank line after its headers. The whole text is searched after
            // each read, so a blank line split over two reads is still found.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t r = read(c, buffer, sizeof buffer);
                if (r <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(r));
            }
            size_t sent = 0;
            // write may take only part of the answer, so the rest is sent in further rounds.
            while (sent < answer.size()) {
                const ssize_t w = write(c, answer.data() + sent, answer.size() - sent);
                if (w <= 0)
                    break;
                sent += static_cast<size_t>(w);
            }
            close(c);
        }
    }
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

LoopbackServer& Server() {
    // Made on the first call and destroyed at program exit, so all benchmarks share one server and
    // port.
    static LoopbackServer server;
    return server;
}

size_t Collect(char* p, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(p, size * count);
    // libcurl treats any other return value as a write error and aborts the transfer.
    return size * count;
}

void BM_PlainLibcurl(benchmark::State& state) {
    const std::string url = "http://127.0.0.1:" + std::to_string(Server().Port()) + "/bench/answer?x=1";
    for (auto _ : state) {
        CURL* c = curl_easy_init();
        std::string body;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Together with the next option this opens a connection for the request and closes it
        // afterwards.
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Kovra Download Manager");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(c) != CURLE_OK || body.size() != 1024)
            state.SkipWithError("plain libcurl request failed");
        curl_easy_cleanup(c);
    }
}
// Real time, because the wait for the server thread does not show in the CPU time of the
// benchmark's own thread.
BENCHMARK(BM_PlainLibcurl)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();

void BM_KHttp(benchmark::State& state) {
    const CKString host = CKString::FromUtf8("127.0.0.1:" + std::to_string(Server().Port()));
    for (auto _ : state) {
        KHttp http;
        ByteBuffer response;
        if (!http.DownloadHttpContent(host, u"bench/answer?x=1", response, true, nullptr, nullptr,
                                      KHttp::HTTP_PROTOCOL_HTTP) ||
            response.size() != 1024)
            state.SkipWithError("KHttp request failed");
    }
}
BENCHMARK(BM_KHttp)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();

// Keeps the median time of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio() const {
        const auto ours = m_medians.find("BM_KHttp");
        const auto base = m_medians.find("BM_PlainLibcurl");
        // No ratio when either benchmark did not run, as after a filter, or when the divisor would
        // not be positive.
        if (ours == m_medians.end() || base == m_medians.end() || base->second <= 0)
            return;
        const double ratio = ours->second / base->second;
        std::printf("ratio KHttp / plain libcurl (median): %.2f; goal at most %.2f: %s\n", ratio, kGoal,
                    ratio <= kGoal ? "met" : "missed");
    }

private:
    std::map<std::string, double> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
    // Called while the program still has a single thread, before the server thread starts.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Starts the server here so that its setup does not fall into the first measurement.
    Server();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
