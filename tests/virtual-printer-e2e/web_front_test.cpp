// The web front over HTTP, with no printer behind it: what it lets through,
// what it serves, and that no browser can hold up the thread that feeds it.
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>

#include "local_socket.h"
#include "programs.h"
#include "web_front.h"
#include "web_origin.h"

namespace {

using quenda::vprinter::PrinterCounters;
using quenda::vprinter::UniqueFd;
using quenda::vprinter::WebFront;
using quenda::vprinter::WebOptions;
using quenda::vprinter::WebOrigin;
using quenda_test::ScratchDirectory;

struct HostCase {
    const char* bound;
    const char* host;
    const char* origin;
    bool host_ok;
    bool origin_ok;  // no Origin at all passes: the Host alone decides
};

TEST(WebOrigin, OnlyItsOwnNamesAreLetIn) {
    const HostCase cases[] = {
        {"127.0.0.1", "127.0.0.1:8631", "", true, true},
        {"127.0.0.1", "localhost:8631", "http://localhost:8631", true, true},
        {"127.0.0.1", "LocalHost:8631", "http://localhost:8631", true, true},
        {"127.0.0.1", "127.0.0.1:8631", "http://localhost:8631", true, false},  // another origin
        {"127.0.0.1", "127.0.0.1:8631", "https://127.0.0.1:8631", true, false},
        {"127.0.0.1", "127.0.0.1:8631", "http://evil.example", true, false},
        {"127.0.0.1", "127.0.0.1:8631", "null", true, false},
        {"127.0.0.1", "evil.example:8631", "", false, true},  // a rebound name
        {"127.0.0.1", "127.0.0.1:8632", "", false, true},
        {"127.0.0.1", "127.0.0.1", "", false, true},
        {"127.0.0.1", "", "", false, true},
        {"::1", "[::1]:8631", "http://[::1]:8631", true, true},
        {"::1", "localhost:8631", "", true, true},
        {"192.0.2.7", "192.0.2.7:8631", "http://192.0.2.7:8631", true, true},
        {"192.0.2.7", "localhost:8631", "", false, true},
        {"0.0.0.0", "198.51.100.3:8631", "http://198.51.100.3:8631", true, true},
        {"0.0.0.0", "localhost:8631", "", true, true},
        {"0.0.0.0", "evil.example:8631", "", false, true},
        {"0.0.0.0", "1.2.3:8631", "", false, true},
        {"::", "[2001:db8::5]:8631", "", true, true},
    };
    for (const HostCase& c : cases) {
        const WebOrigin origin(c.bound, 8631);
        EXPECT_EQ(origin.host_allowed(c.host), c.host_ok) << c.bound << " Host " << c.host;
        EXPECT_EQ(origin.origin_allowed(c.origin, c.host), c.origin_ok)
            << c.bound << " Host " << c.host << " Origin " << c.origin;
    }
}

TEST(WebAddress, PortAloneMeansLoopback) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    };
    const Case cases[] = {
        {"8631", true, "127.0.0.1", 8631},
        {"0", true, "127.0.0.1", 0},
        {"0.0.0.0:80", true, "0.0.0.0", 80},
        {"[::1]:8631", true, "::1", 8631},
        {"65536", false, "", 0},
        {"", false, "", 0},
        {"host:", false, "", 0},
        {":8631", false, "", 0},
        {"80a", false, "", 0},
        {"-1", false, "", 0},
    };
    for (const Case& c : cases) {
        WebOptions options;
        std::string error;
        ASSERT_EQ(quenda::vprinter::parse_web_address(c.text, &options, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(options.address, c.address) << c.text;
        EXPECT_EQ(options.port, c.port) << c.text;
    }
}

class WebFrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        WebOptions options;
        options.out_dir = dir_.path();
        options.control_path = dir_ / "no-control.sock";
        options.link = "serial";
        front_ = std::make_unique<WebFront>(options);
        std::string error;
        ASSERT_TRUE(front_->start(&error)) << error;
        const std::string url = front_->url();  // http://127.0.0.1:PORT/?token=SECRET
        const std::string before_port = "http://127.0.0.1:";
        ASSERT_EQ(url.rfind(before_port, 0), 0u) << url;
        port_ = std::stoi(url.substr(before_port.size()));
        const std::string before_secret = "/?token=";
        secret_ = url.substr(url.find(before_secret) + before_secret.size());
        ASSERT_EQ(secret_.size(), 32u) << url;
    }
    std::string cookie_name() const { return "quenda_live_" + std::to_string(port_); }
    // A client that holds the cookie the URL's first answer sets.
    httplib::Client client() {
        httplib::Client c("127.0.0.1", port_);
        c.set_default_headers({{"Cookie", cookie_name() + "=" + secret_}});
        return c;
    }

    // A connection of its own to the server, its receive buffer `buffer` bytes when given.
    UniqueFd connect_raw(int buffer = 0) {
        UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (buffer > 0) setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        EXPECT_EQ(0, connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address))
            << std::strerror(errno);
        return fd;
    }
    std::string events_request() const {
        return "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
               "\r\nCookie: " + cookie_name() + "=" + secret_ + "\r\n\r\n";
    }

    ScratchDirectory dir_;
    std::unique_ptr<WebFront> front_;
    int port_ = 0;
    std::string secret_;
};

// Another user of the machine reaches 127.0.0.1 too: without the secret of
// the URL the printer printed, nothing is served and nothing changes.
TEST_F(WebFrontTest, NothingWithoutTheSecretOfTheUrl) {
    std::ofstream(dir_ / "page-001.png") << "a receipt";
    front_->page_complete({false, 1, {dir_ / "page-001.png"}, std::chrono::system_clock::now()});
    const std::string own = "http://127.0.0.1:" + std::to_string(port_);
    const std::string wrong = std::string(secret_.size(), '0');
    const httplib::Headers without[] = {
        {},
        {{"Cookie", cookie_name() + "=" + wrong}},
        {{"Cookie", cookie_name() + "=" + secret_.substr(1)}},
        {{"Cookie", "quenda_live_" + std::to_string(port_ + 1) + "=" + secret_}},  // another live view's
        {{"Cookie", "quenda_live=" + secret_}},
        {{"Cookie", "other=" + secret_}},
        {{"Cookie", "x" + cookie_name() + "=" + secret_}},
    };
    httplib::Client stranger("127.0.0.1", port_);
    stranger.set_read_timeout(1, 0);  // an event stream let through ends in an error, not a hang
    for (const httplib::Headers& headers : without) {
        const std::string paths[] = {"/",        "/live.js",          "/live.css",
                                     "/events",  "/out/page-001.png", "/nothing",
                                     "/?token=", "/?token=" + wrong,  "/events?token=" + secret_ + "0"};
        for (const std::string& path : paths) {
            auto answer = stranger.Get(path.c_str(), headers);
            ASSERT_TRUE(answer) << path;
            EXPECT_EQ(answer->status, 403) << path;
            EXPECT_NE(answer->body.find("?token="), std::string::npos) << answer->body;
            EXPECT_EQ(answer->body.find("a receipt"), std::string::npos);
        }
        httplib::Headers change = headers;
        change.emplace("Origin", own);
        auto answer = stranger.Post("/api/set", change, "drawer=open", "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 403);
    }

    // The URL itself lets in, and hands the secret on as a cookie no script
    // reads and no other site's request carries.
    auto first = stranger.Get(("/?token=" + secret_).c_str());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    const std::string cookie = first->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.rfind(cookie_name() + "=" + secret_ + ";", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
    auto picture = client().Get("/out/page-001.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, "a receipt");
}

TEST_F(WebFrontTest, ServesOnlyThePagesAnnouncedAndItsOwnFiles) {
    std::ofstream(dir_ / "page-001.png") << "first page";
    std::ofstream(dir_ / "page-002.png") << "not announced yet";
    front_->page_complete({false, 1, {dir_ / "page-001.png"}, std::chrono::system_clock::now()});
    auto c = client();
    auto page = c.Get("/out/page-001.png");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "first page");
    for (const char* path : {"/out/page-002.png", "/out/../page-001.png", "/out/%2e%2e%2fetc%2fpasswd",
                             "/etc/passwd", "/out/transcript.txt"}) {
        auto refused = c.Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
    }
    for (const char* path : {"/", "/live.js", "/live.css"}) {
        auto own = c.Get(path);
        ASSERT_TRUE(own) << path;
        EXPECT_EQ(own->status, 200) << path;
    }
    // The whole transcript, for its download, but never through a link.
    EXPECT_EQ(c.Get("/transcript.txt")->status, 404);
    std::ofstream(dir_ / "elsewhere.txt") << "not the transcript";
    ASSERT_EQ(0, symlink("elsewhere.txt", (dir_ / "transcript.txt").c_str()));
    EXPECT_EQ(c.Get("/transcript.txt")->status, 404);
    std::remove((dir_ / "transcript.txt").c_str());
    std::ofstream(dir_ / "transcript.txt") << "0A  line feed\n";
    auto transcript = c.Get("/transcript.txt");
    ASSERT_TRUE(transcript);
    EXPECT_EQ(transcript->status, 200);
    EXPECT_EQ(transcript->body, "0A  line feed\n");
}

TEST_F(WebFrontTest, TheTokenIsInThePageAndChangesNeedIt) {
    auto c = client();
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    const std::string marker = "name=\"quenda-token\" content=\"";
    const auto at = page->body.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::string token = page->body.substr(at + marker.size(), 32);
    EXPECT_EQ(token.find('"'), std::string::npos) << token;
    const std::string own = "http://127.0.0.1:" + std::to_string(port_);

    // No printer listens on the control socket here: a change that passes
    // the checks is answered 400 (the printer could not be reached), one
    // that does not, 403.
    struct Case {
        httplib::Headers headers;
        int status;
    };
    const Case cases[] = {
        {{{"Origin", own}, {"X-Quenda-Token", token}}, 400},
        {{{"Origin", own}}, 403},
        {{{"Origin", own}, {"X-Quenda-Token", token + "0"}}, 403},
        {{{"X-Quenda-Token", token}}, 403},
        {{{"Origin", "http://evil.example"}, {"X-Quenda-Token", token}}, 403},
    };
    for (const Case& k : cases) {
        auto answer = c.Post("/api/set", k.headers, "drawer=open", "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, k.status) << answer->body;
    }
}

// A printer that takes a change and never answers (its loop ending) holds
// the server up no longer than a moment: the change is answered as failed,
// and the run can still end.
TEST_F(WebFrontTest, AChangeThePrinterNeverAnswersIsGivenUp) {
    std::string error;
    const std::string path = dir_ / "silent.sock";
    quenda::vprinter::LocalListener silent = quenda::vprinter::listen_local(path, &error);
    ASSERT_TRUE(silent.valid()) << error;
    front_->control_socket_at(path);
    auto page = client().Get(("/?token=" + secret_).c_str());
    ASSERT_TRUE(page);
    const std::string marker = "name=\"quenda-token\" content=\"";
    const std::string token = page->body.substr(page->body.find(marker) + marker.size(), 32);
    auto c = client();
    c.set_read_timeout(5, 0);
    auto answer = c.Post("/api/set",
                         {{"Origin", "http://127.0.0.1:" + std::to_string(port_)}, {"X-Quenda-Token", token}},
                         "drawer=open", "text/plain");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 400);
    EXPECT_NE(answer->body.find("hung up"), std::string::npos) << answer->body;
}

// A browser that opened the events and then reads nothing: whatever the
// printer publishes meanwhile, each call returns at once, and once the browser
// reads again it gets all of it. (A front that waited on the browser would
// hold the printer until the server gave the browser up, and the browser
// would not get the rest.)
TEST_F(WebFrontTest, ABrowserThatReadsNothingNeverHoldsUpThePrinter) {
    // A browser whose socket takes little, so the server's writes to it soon wait.
    UniqueFd browser = connect_raw(4096);
    ASSERT_TRUE(quenda::vprinter::send_all(browser.get(), events_request()));
    std::string received;
    // Reads what comes within 10 s until `done` holds; false at the end of the stream.
    auto read_until = [&](const std::function<bool()>& done) {
        char buffer[65536];
        pollfd p{browser.get(), POLLIN, 0};
        while (!done()) {
            if (poll(&p, 1, 10000) != 1) return false;
            const ssize_t n = recv(browser.get(), buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    ASSERT_TRUE(read_until([&] { return received.find("\r\n\r\n") != std::string::npos; }));

    // 2 MB of events, far more than the browser takes while it reads nothing.
    const std::string line = std::string(200, 'x') + "\n";
    constexpr std::size_t kLines = 10000;
    PrinterCounters counters;
    auto published = std::async(std::launch::async, [&] {
        for (std::size_t i = 0; i < kLines; ++i) {
            front_->transcript_written(line);
            counters.bytes += line.size();
            front_->state("drawer=closed", counters);
        }
    });
    // A guard against a hang, not a speed goal: the calls take a fraction of a second.
    if (published.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the printer's thread waits on a browser that reads nothing";
        std::fflush(nullptr);
        std::_Exit(1);  // that thread can be neither stopped nor left behind
    }

    const std::string last_line = "\"n\":" + std::to_string(kLines - 1) + ",";
    const std::string last_state = "\"bytes\":" + std::to_string(counters.bytes) + ",";
    std::size_t searched = 0;
    bool line_seen = false, state_seen = false;
    EXPECT_TRUE(read_until([&] {
        const std::size_t from = searched > last_state.size() ? searched - last_state.size() : 0;
        line_seen = line_seen || received.find(last_line, from) != std::string::npos;
        state_seen = state_seen || received.find(last_state, from) != std::string::npos;
        searched = received.size();
        return line_seen && state_seen;
    })) << "the stream ended after "
        << received.size() << " bytes";
    EXPECT_TRUE(line_seen);
    EXPECT_TRUE(state_seen);
}

// The page in progress goes out with each run's style, as the names the page
// draws them with.
TEST_F(WebFrontTest, ThePageInProgressComesWithItsStyles) {
    quenda::vprinter::ProgressRun total{"Total"}, gap{"  "}, sum{"9,43"};
    total.expanded = total.emphasized = true;
    sum.condensed = sum.italic = true;
    sum.underline = 2;
    front_->page_in_progress({{total, gap, sum}, {}});
    std::string received;
    client().Get("/events", [&](const char* data, size_t size) {
        received.append(data, size);
        return received.find("event: progress\ndata: ") == std::string::npos ||
               received.find("\n\n", received.find("event: progress")) == std::string::npos;
    });
    const std::size_t at = received.find("event: progress\ndata: ") + 22;
    EXPECT_EQ(received.substr(at, received.find('\n', at) - at),
              R"({"lines":[[{"text":"Total","style":"expanded emphasized"},{"text":"  ","style":""},)"
              R"({"text":"9,43","style":"condensed italic underline-thick"}],[]]})");
}

// A day's tabs and a colleague's browser: 50 open event streams and 20
// clients that send their request a line now and then, and the page is still
// answered within a second. (A server that gave each a thread of a pool
// would have none left.)
TEST_F(WebFrontTest, ManyOpenStreamsAndSlowClientsKeepNoOneWaiting) {
    std::vector<UniqueFd> streams;
    for (int i = 0; i < 50; ++i) {
        streams.push_back(connect_raw());
        ASSERT_TRUE(quenda::vprinter::send_all(streams.back().get(), events_request()));
    }
    for (UniqueFd& stream : streams) {  // each one open: its answer has begun
        char head[256];
        pollfd p{stream.get(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1);
        ASSERT_GT(recv(stream.get(), head, sizeof head, 0), 0);
        EXPECT_EQ(std::string(head, 15), "HTTP/1.1 200 OK");
    }
    std::vector<UniqueFd> slow;
    const std::string request_begun = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    for (int i = 0; i < 20; ++i) {
        slow.push_back(connect_raw());
        ASSERT_TRUE(quenda::vprinter::send_all(slow.back().get(), request_begun));
    }
    auto c = client();
    c.set_connection_timeout(1, 0);
    c.set_read_timeout(1, 0);
    c.set_write_timeout(1, 0);
    for (UniqueFd& client : slow) ASSERT_TRUE(quenda::vprinter::send_all(client.get(), "Accept: */*\r\n"));
    auto page = c.Get("/");
    ASSERT_TRUE(page) << httplib::to_string(page.error());
    EXPECT_EQ(page->status, 200);
}

// A page opened after a long day gets every page, and the newest lines of the
// transcript the front keeps (12 MiB of their text, so that its memory stays
// bounded), from the oldest kept on, in order, each naming its page.
TEST_F(WebFrontTest, APageOpenedLateGetsEveryPageAndTheNewestLinesInOrder) {
    constexpr std::size_t kLines = 80000;  // 16 MB of text
    constexpr std::size_t kLinesAPage = 1000;
    constexpr std::size_t kKeptBytes = std::size_t{12} << 20;
    const std::string text(199, 'x');
    for (std::size_t n = 0; n < kLines; n += 2) {
        front_->transcript_written(text + "\n" + text + "\n");
        if ((n + 2) % kLinesAPage == 0)
            front_->page_complete(
                {false, static_cast<int>(n / kLinesAPage + 1), {}, std::chrono::system_clock::now()});
    }
    std::string received;
    auto c = client();
    // Until the last page, or until the front has nothing more to send.
    const std::string last_page =
        "event: page\ndata: {\"page\":" + std::to_string(kLines / kLinesAPage - 1) + ",";
    c.Get("/events", [&](const char* data, size_t size) {
        const std::size_t from = received.size() > last_page.size() ? received.size() - last_page.size() : 0;
        received.append(data, size);
        return received.find(last_page, from) == std::string::npos &&
               received.find(": still here", from) == std::string::npos;
    });
    std::size_t first_line = 0, next_line = 0, next_page = 0, lines = 0;
    for (std::size_t at = 0; (at = received.find("event: ", at)) != std::string::npos; ++at) {
        const std::size_t data = received.find("data: ", at) + 6;
        const std::string json = received.substr(data, received.find('\n', data) - data);
        if (received.compare(at, 11, "event: page") == 0) {
            ASSERT_EQ(json.rfind("{\"page\":" + std::to_string(next_page) + ",", 0), 0u) << json;
            ++next_page;
            continue;
        }
        ASSERT_EQ(received.compare(at, 11, "event: line"), 0) << received.substr(at, 40);
        const std::size_t n = std::stoul(json.substr(5));
        if (lines++ == 0) first_line = next_line = n;
        ASSERT_EQ(n, next_line) << "a line missing or out of order";
        ++next_line;
        // Its page: the one completed next after it; those before it came before it.
        EXPECT_EQ(next_page, n / kLinesAPage) << json.substr(0, 40);
        EXPECT_NE(json.find(",\"text\":\"" + text + "\"}"), std::string::npos) << json.substr(0, 40);
    }
    EXPECT_EQ(next_page, kLines / kLinesAPage);  // every page, the first ones too
    EXPECT_EQ(next_line, kLines);                // up to the last line
    EXPECT_GT(first_line, 0u);                   // the oldest went
    EXPECT_LE(lines * (text.size() + 1), kKeptBytes);
    EXPECT_GE(lines * (text.size() + 1), kKeptBytes / 2);
}

}  // namespace
