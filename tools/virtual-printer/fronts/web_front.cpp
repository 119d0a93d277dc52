#include "web_front.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include <httplib.h>

#include "control_channel.h"
#include "web_assets.h"
#include "web_origin.h"

namespace quenda::vprinter {
namespace {

using namespace std::chrono_literals;

// A page that is idle still gets a comment this often, so that a closed
// browser is noticed and its thread freed.
constexpr auto kKeepAlive = 2s;
// History handed to one page per write, so the printer's thread never waits
// long for the lock while a page that opened late catches up.
constexpr std::size_t kHistorySlice = 256;
// Events kept for pages opened later: a day of printing must not fill the
// memory. Beyond this the oldest go; an open page has them already.
constexpr std::size_t kHistoryKept = 200000;
constexpr const char* kTokenPlaceholder = "QUENDA_WEB_TOKEN";
constexpr const char* kTokenHeader = "X-Quenda-Token";

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json_strings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + json_string(texts[i]);
    return out + "]";
}

std::string event(const char* name, const std::string& json) {
    return std::string("event: ") + name + "\ndata: " + json + "\n\n";
}

std::string random_token() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::abort();  // no randomness: no token worth the name
        got += static_cast<std::size_t>(n);
    }
    std::string token;
    for (unsigned char b : bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

void refuse(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// Reads a file the printer wrote, never through a symbolic link.
bool read_output_file(const std::string& path, std::string* content) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) content->append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return n == 0;
}

}  // namespace

bool parse_web_address(const std::string& text, WebOptions* options, std::string* error) {
    std::string address = "127.0.0.1";
    std::string port = text;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        address = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (address.size() > 2 && address.front() == '[' && address.back() == ']')
            address = address.substr(1, address.size() - 2);
    }
    int value = 0;
    bool ok = !port.empty() && port.size() <= 5 && !address.empty();
    for (char c : port) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + (c - '0');
    }
    if (!ok || value > 65535) {
        if (error) *error = "--web wants [ADDRESS:]PORT, not \"" + text + "\"";
        return false;
    }
    options->address = address;
    options->port = value;
    return true;
}

struct WebFront::Impl {
    explicit Impl(WebOptions o) : options(std::move(o)), token(random_token()), origin(options.address, 0) {}

    WebOptions options;  // its control_path under the mutex
    const std::string token;
    WebOrigin origin;
    httplib::Server server;
    std::thread thread;

    // What the printer handed over. The history (lines, pages) goes to every
    // page from its start; of the state and the page in progress only the
    // latest counts.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> history;
    std::size_t history_dropped = 0;  // events gone from the front of history
    std::string state_event;
    std::uint64_t state_version = 0;
    std::string progress_event;
    std::uint64_t progress_version = 0;
    std::set<std::string> files;  // the pages' files, the only ones served
    bool ended = false;
    int streams = 0;
    // Numbering, on the printer's thread only.
    std::size_t lines_told = 0;
    std::size_t pages_told = 0;

    void publish_history(std::string message, const std::vector<std::string>& new_files = {}) {
        {
            std::lock_guard lock(mutex);
            history.push_back(std::move(message));
            if (history.size() > kHistoryKept) {
                history.pop_front();
                ++history_dropped;
            }
            files.insert(new_files.begin(), new_files.end());
        }
        changed.notify_all();
    }

    void routes();
    void stream_events(httplib::Response& res);
};

void WebFront::Impl::routes() {
    // Host and Origin first, for every request.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        if (!origin.host_allowed(host)) {
            refuse(res, 403, "refused: this server is not called \"" + host + "\"");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!origin.origin_allowed(req.get_header_value("Origin"), host)) {
            refuse(res, 403, "refused: requests from other sites change nothing here");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        std::string page(find_web_asset("/index.html")->content);
        page.replace(page.find(kTokenPlaceholder), std::strlen(kTokenPlaceholder), token);
        res.set_header("Cache-Control", "no-store");
        res.set_content(page, "text/html; charset=utf-8");
    });
    server.Get(R"(/(live\.css|live\.js))", [](const httplib::Request& req, httplib::Response& res) {
        const WebAsset* asset = find_web_asset(req.path);
        res.set_content(std::string(asset->content), std::string(asset->content_type));
    });
    server.Get(R"(/out/([A-Za-z0-9.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        bool announced;
        {
            std::lock_guard lock(mutex);
            announced = files.count(name) > 0;
        }
        std::string content;
        if (!announced || !read_output_file(options.out_dir + "/" + name, &content))
            return refuse(res, 404, "no such page");
        res.set_content(content, "image/png");
    });
    server.Get("/events", [this](const httplib::Request&, httplib::Response& res) { stream_events(res); });
    server.Post("/api/set", [this](const httplib::Request& req, httplib::Response& res) {
        // A browser sends Origin with every POST; a request without one
        // comes from no page of ours.
        if (req.get_header_value("Origin").empty() || req.get_header_value(kTokenHeader) != token)
            return refuse(res, 403, "refused: changes need the token of this page");
        std::string control;
        {
            std::lock_guard lock(mutex);
            control = options.control_path;
        }
        if (control.empty()) return refuse(res, 503, "the printer is not ready yet");
        std::string report;
        if (!send_assignments(control, {req.body}, &report)) return refuse(res, 400, report);
        res.set_content("ok\n", "text/plain; charset=utf-8");
    });
}

void WebFront::Impl::stream_events(httplib::Response& res) {
    struct Cursor {
        std::size_t next = 0;
        std::uint64_t state = 0;
        std::uint64_t progress = 0;
    };
    {
        std::lock_guard lock(mutex);
        ++streams;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor = std::make_shared<Cursor>()](std::size_t, httplib::DataSink& sink) {
            std::string out;
            bool finished = false;
            {
                std::unique_lock lock(mutex);
                const auto published = [&] { return history_dropped + history.size(); };
                changed.wait_for(lock, kKeepAlive, [&] {
                    return ended || cursor->next < published() || cursor->state != state_version ||
                           cursor->progress != progress_version;
                });
                cursor->next = std::max(cursor->next, history_dropped);
                const std::size_t until = std::min(published(), cursor->next + kHistorySlice);
                for (; cursor->next < until; ++cursor->next) out += history[cursor->next - history_dropped];
                if (cursor->next == published()) {
                    if (cursor->progress != progress_version) out += progress_event;
                    if (cursor->state != state_version) out += state_event;
                    cursor->progress = progress_version;
                    cursor->state = state_version;
                    finished = ended;
                }
            }
            if (finished) out += event("end", "{}");
            if (out.empty()) out = ": still here\n\n";
            if (!sink.write(out.data(), out.size())) return false;
            if (finished) sink.done();
            return true;
        },
        [this](bool) {
            {
                std::lock_guard lock(mutex);
                --streams;
            }
            changed.notify_all();
        });
}

WebFront::WebFront(WebOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

WebFront::~WebFront() { stop(); }

bool WebFront::start(std::string* error) {
    Impl& i = *impl_;
    i.routes();
    // Not SO_REUSEPORT (the library's default): no other program may bind
    // the port beside us. Not inherited by the program run on the printer.
    i.server.set_socket_options([](int fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    });
    i.server.set_payload_max_length(4096);
    // Each event leaves at once, not after the browser's delayed ACK.
    i.server.set_tcp_nodelay(true);
    int port = i.options.port;
    bool bound = port == 0 ? (port = i.server.bind_to_any_port(i.options.address)) > 0
                           : i.server.bind_to_port(i.options.address, port);
    if (!bound) {
        if (error)
            *error = "cannot serve the live view on " +
                     WebOrigin(i.options.address, i.options.port).authority() + ": " + std::strerror(errno);
        return false;
    }
    i.origin = WebOrigin(i.options.address, port);
    // The signals belong to the event loop's signalfd: a SIGCHLD taken by
    // this thread would never reach it. A write to a closed browser gets
    // EPIPE instead of SIGPIPE.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    i.thread = std::thread([&i] { i.server.listen_after_bind(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

std::string WebFront::url() const { return "http://" + impl_->origin.authority() + "/"; }

void WebFront::control_socket_at(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    impl_->options.control_path = path;
}

void WebFront::stop() {
    Impl& i = *impl_;
    if (!i.thread.joinable()) return;
    {
        std::unique_lock lock(i.mutex);
        i.ended = true;
        i.changed.notify_all();
        i.changed.wait_for(lock, 1s, [&i] { return i.streams == 0; });
    }
    i.server.stop();
    i.thread.join();
}

void WebFront::transcript_written(const std::string& lines) {
    Impl& i = *impl_;
    std::size_t at = 0;
    for (std::size_t end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
        i.publish_history(event("line", "{\"n\":" + std::to_string(i.lines_told++) +
                                            ",\"page\":" + std::to_string(i.pages_told) +
                                            ",\"text\":" + json_string(lines.substr(at, end - at)) + "}"));
    }
}

void WebFront::page_complete(const CompletedPage& page) {
    Impl& i = *impl_;
    std::vector<std::string> names;
    for (const std::string& file : page.files) names.push_back(file.substr(file.rfind('/') + 1));
    const std::string title =
        std::string(page.document ? "document " : "page ") + std::to_string(page.number);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(page.ended_at.time_since_epoch()).count();
    i.publish_history(
        event("page", "{\"page\":" + std::to_string(i.pages_told++) + ",\"title\":" + json_string(title) +
                          ",\"files\":" + json_strings(names) + ",\"cut_at\":" + std::to_string(ms) + "}"),
        names);
}

void WebFront::page_in_progress(const std::vector<std::string>& lines) {
    std::string message = event("progress", "{\"lines\":" + json_strings(lines) + "}");
    {
        std::lock_guard lock(impl_->mutex);
        impl_->progress_event = std::move(message);
        ++impl_->progress_version;
    }
    impl_->changed.notify_all();
}

void WebFront::state(const std::string& settings, const PrinterCounters& counters) {
    std::string message = event(
        "state", "{\"settings\":" + json_string(settings) + ",\"link\":" + json_string(impl_->options.link) +
                     ",\"bytes\":" + std::to_string(counters.bytes) + ",\"commands\":" +
                     std::to_string(counters.commands) + ",\"pages\":" + std::to_string(counters.pages) +
                     ",\"status_requests\":" + std::to_string(counters.status_requests) + "}");
    {
        std::lock_guard lock(impl_->mutex);
        impl_->state_event = std::move(message);
        ++impl_->state_version;
    }
    impl_->changed.notify_all();
}

}  // namespace quenda::vprinter
