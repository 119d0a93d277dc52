#include "web_front.h"

#include <event2/buffer.h>
#include <event2/event.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>
#include <event2/listener.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "control_channel.h"
#include "web_access.h"
#include "web_assets.h"
#include "web_origin.h"

namespace quenda::vprinter {
namespace {

using namespace std::chrono_literals;

// A page that is idle still gets a comment this often, so that a closed
// browser is noticed and its stream freed.
constexpr timeval kKeepAlive = {2, 0};
// A connection that sends no byte of its request, or takes none of the
// answer, for this long is dropped.
constexpr int kIdleSeconds = 10;
// Events handed to one page per write, so that a page opened late catches
// up in pieces and the others get their turn in between.
constexpr std::size_t kHistorySlice = 256;
// The transcript's text kept for pages opened later: a day of printing must
// not fill the memory. Beyond this the oldest quarter goes (an open page has
// it already, and transcript.txt keeps it all); every page's event is kept.
constexpr std::size_t kLineTextKept = std::size_t{12} << 20;
// How long stop() lets the pages read the end of the run: never long, since
// the printer's exit waits on it.
constexpr auto kGoodbye = 300ms;
// How long a change waits for the printer's answer.
constexpr int kAnswerSeconds = 1;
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

// [[{"text":"Total","style":"expanded emphasized"}, ...], ...]: a run's
// style as the class names the page draws it with.
std::string json_progress(const std::vector<ProgressLine>& lines) {
    std::string out = "[";
    for (std::size_t l = 0; l < lines.size(); ++l) {
        out += l ? ",[" : "[";
        for (std::size_t r = 0; r < lines[l].size(); ++r) {
            const ProgressRun& run = lines[l][r];
            std::string style;
            for (auto [on, name] : {std::pair{run.condensed, "condensed"},
                                    {run.expanded, "expanded"},
                                    {run.italic, "italic"},
                                    {run.emphasized, "emphasized"},
                                    {run.underline == 1, "underline"},
                                    {run.underline == 2, "underline-thick"}})
                if (on) style += (style.empty() ? "" : " ") + std::string(name);
            out += (r ? "," : "") + std::string("{\"text\":") + json_string(run.text) +
                   ",\"style\":" + json_string(style) + "}";
        }
        out += "]";
    }
    return out + "]";
}

std::string sse_event(const char* name, const std::string& json) {
    return std::string("event: ") + name + "\ndata: " + json + "\n\n";
}

std::string header(evhttp_request* req, const char* name) {
    const char* value = evhttp_find_header(evhttp_request_get_input_headers(req), name);
    return value ? value : "";
}

void reply(evhttp_request* req, int status, std::string_view body, const char* type) {
    evhttp_add_header(evhttp_request_get_output_headers(req), "Content-Type", type);
    evbuffer* buffer = evbuffer_new();
    evbuffer_add(buffer, body.data(), body.size());
    evhttp_send_reply(req, status, nullptr, buffer);
    evbuffer_free(buffer);
}

void refuse(evhttp_request* req, int status, const std::string& why) {
    reply(req, status, why + "\n", "text/plain; charset=utf-8");
}

// A file the printer wrote, opened never through a symbolic link.
int open_output_file(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// A listening TCP socket on the address, not inherited by the program run on
// the printer, and not SO_REUSEPORT: no other program may bind it beside us.
int listen_on(const std::string& address, int port, int* bound_port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        errno = EADDRNOTAVAIL;
        return -1;
    }
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    if (fd >= 0 && found->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    const bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
                    bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 128) == 0;
    freeaddrinfo(found);
    if (!ok) {
        const int why = errno;
        if (fd >= 0) ::close(fd);
        errno = why;
        return -1;
    }
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length);
    *bound_port = ntohs(own.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&own)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&own)->sin_port);
    return fd;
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

// The server is one libevent loop on a thread of its own: a stream holds no
// thread, only its place in the history, and is written to only when the
// browser has taken what it was sent last, so neither open pages nor slow
// or stalled clients keep another request waiting, and stopping closes every
// connection at once.
struct WebFront::Impl {
    explicit Impl(WebOptions o)
        : options(std::move(o)), page_token(random_hex_token()), origin(options.address, 0) {
        // Room for the text kept, and for the offsets of lines of some
        // twenty letters, once: growing by doubling would for a moment hold
        // the old copy beside the new. Only what is written takes memory.
        line_text.reserve(kLineTextKept + kLineTextKept / 8);
        line_ends.reserve(kLineTextKept / 20);
    }
    ~Impl();

    WebOptions options;            // its control_path under the mutex
    WebAccess access;              // its cookie's name set in start(), before the loop runs
    const std::string page_token;  // for changes: only the page knows it
    WebOrigin origin;
    std::thread thread;

    // The loop's, touched by the loop's thread only (and by start and the
    // destructor while it does not run).
    event_base* base = nullptr;
    evhttp* http = nullptr;
    event* wake_event = nullptr;
    event* keep_alive = nullptr;
    int wake_pipe[2] = {-1, -1};
    struct Stream {
        Impl* impl;
        evhttp_request* request;
        std::list<Stream>::iterator at;
        std::size_t next_line = 0;
        std::size_t next_page = 0;
        std::uint64_t state = 0;
        std::uint64_t progress = 0;
        bool writing = false;    // a write the browser has not taken yet
        bool finishing = false;  // that write ends the run
        bool idle_since_keep_alive = true;
    };
    std::list<Stream> streams;

    // What the printer handed over, as it came: each event's JSON is made
    // on the loop's thread, and only when a page is open to read it. The
    // history (lines, pages) goes to every page from its start; of the state
    // and the page in progress only the latest counts.
    std::mutex mutex;
    std::condition_variable streams_gone;
    std::string line_text;                 // the lines kept, one after another
    std::vector<std::uint32_t> line_ends;  // where each ends in line_text, past its newline
    std::size_t lines_dropped = 0;         // lines gone from the front
    std::size_t lines_published = 0;
    struct PageTold {
        std::size_t lines_before;  // the lines printed before it completed
        std::string event;
    };
    std::vector<PageTold> pages;
    std::string settings;
    PrinterCounters counters;
    std::uint64_t state_version = 0;
    std::vector<ProgressLine> progress_lines;
    std::uint64_t progress_version = 0;
    std::set<std::string> files;  // the pages' files, the only ones served
    bool ended = false;
    bool quit = false;
    std::size_t open_streams = 0;
    std::atomic<bool> wake_pending{false};

    // From any thread: the loop looks at what changed. One byte until the
    // loop has read it, however many events come meanwhile; none while no
    // page is open (one that opens reads what is there).
    void wake_streams(std::unique_lock<std::mutex>& lock) {
        const bool someone = open_streams > 0;
        lock.unlock();
        if (someone) wake();
    }
    void wake() {
        if (wake_pending.exchange(true)) return;
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
    }

    void handle(evhttp_request* req);
    void serve_picture(evhttp_request* req, const std::string& name);
    void serve_file(evhttp_request* req, const std::string& name, const char* type);
    void change(evhttp_request* req);
    void open_stream(evhttp_request* req);
    void pump(Stream& stream);
    void send(Stream& stream, std::string_view out);
    void pump_all();
    std::string state_json() const;
    void close_stream(Stream& stream);
};

WebFront::Impl::~Impl() {
    // The loop has stopped: freeing the server closes every connection.
    if (http) evhttp_free(http);
    if (wake_event) event_free(wake_event);
    if (keep_alive) event_free(keep_alive);
    if (base) event_base_free(base);
    for (int fd : wake_pipe)
        if (fd >= 0) ::close(fd);
}

void WebFront::Impl::handle(evhttp_request* req) {
    const std::string host = header(req, "Host");
    if (!origin.host_allowed(host))
        return refuse(req, 403, "refused: this server is not called \"" + host + "\"");
    if (!origin.origin_allowed(header(req, "Origin"), host))
        return refuse(req, 403, "refused: requests from other sites change nothing here");
    const evhttp_uri* uri = evhttp_request_get_evhttp_uri(req);
    const char* raw_path = evhttp_uri_get_path(uri);
    const char* raw_query = evhttp_uri_get_query(uri);
    const std::string path = raw_path && *raw_path ? raw_path : "/";
    const std::string query = raw_query ? raw_query : "";
    if (!access.admits(query, header(req, "Cookie"))) {
        evhttp_add_header(evhttp_request_get_output_headers(req), "Cache-Control", "no-store");
        return reply(req, 403, WebAccess::refusal_page(), "text/html; charset=utf-8");
    }
    evkeyvalq* out = evhttp_request_get_output_headers(req);
    if (access.query_admits(query)) evhttp_add_header(out, "Set-Cookie", access.cookie().c_str());
    const evhttp_cmd_type method = evhttp_request_get_command(req);
    if (method == EVHTTP_REQ_POST) {
        if (path == "/api/set") return change(req);
        return refuse(req, 405, "only changes are posted, to /api/set");
    }
    if (path == "/") {
        std::string page(find_web_asset("/index.html")->content);
        page.replace(page.find(kTokenPlaceholder), std::strlen(kTokenPlaceholder), page_token);
        evhttp_add_header(out, "Cache-Control", "no-store");
        return reply(req, 200, page, "text/html; charset=utf-8");
    }
    if (path == "/live.css" || path == "/live.js") {
        const WebAsset* asset = find_web_asset(path);
        return reply(req, 200, asset->content, std::string(asset->content_type).c_str());
    }
    if (path == "/events") return open_stream(req);
    if (path.rfind("/out/", 0) == 0) return serve_picture(req, path.substr(5));
    if (path == "/transcript.txt") return serve_file(req, "transcript.txt", "text/plain; charset=utf-8");
    refuse(req, 404, "no such page");
}

void WebFront::Impl::serve_picture(evhttp_request* req, const std::string& name) {
    bool announced;
    {
        std::lock_guard lock(mutex);
        announced = files.count(name) > 0;
    }
    if (!announced) return refuse(req, 404, "no such page");
    serve_file(req, name, "image/png");
}

void WebFront::Impl::serve_file(evhttp_request* req, const std::string& name, const char* type) {
    const int fd = open_output_file(options.out_dir + "/" + name);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        return refuse(req, 404, "no such file");
    }
    evhttp_add_header(evhttp_request_get_output_headers(req), "Content-Type", type);
    evbuffer* buffer = evbuffer_new();
    evbuffer_add_file(buffer, fd, 0, info.st_size);  // takes the descriptor
    evhttp_send_reply(req, 200, nullptr, buffer);
    evbuffer_free(buffer);
}

void WebFront::Impl::change(evhttp_request* req) {
    // A browser sends Origin with every POST; a request without one comes
    // from no page of ours.
    if (header(req, "Origin").empty() || header(req, kTokenHeader) != page_token)
        return refuse(req, 403, "refused: changes need the token of this page");
    evbuffer* input = evhttp_request_get_input_buffer(req);
    std::string body(evbuffer_get_length(input), '\0');
    evbuffer_copyout(input, body.data(), body.size());
    std::string control;
    {
        std::lock_guard lock(mutex);
        control = options.control_path;
    }
    if (control.empty()) return refuse(req, 503, "the printer is not ready yet");
    std::string report;
    // On the loop's thread: a printer that does not answer (its loop ending)
    // holds every page up, and the end of the run, no longer than this.
    if (!send_assignments(control, {body}, &report, kAnswerSeconds)) return refuse(req, 400, report);
    reply(req, 200, "ok\n", "text/plain; charset=utf-8");
}

void WebFront::Impl::open_stream(evhttp_request* req) {
    evkeyvalq* out = evhttp_request_get_output_headers(req);
    evhttp_add_header(out, "Content-Type", "text/event-stream");
    evhttp_add_header(out, "Cache-Control", "no-store");
    evhttp_send_reply_start(req, 200, "OK");
    Stream& stream = streams.emplace_back(Stream{this, req, {}});
    stream.at = std::prev(streams.end());
    {
        std::lock_guard lock(mutex);
        ++open_streams;
    }
    // The browser hung up, or was dropped. A request whose browser hung up
    // is left to us to free (libevent has taken it off the connection); one
    // still on it goes with the connection.
    evhttp_connection_set_closecb(
        evhttp_request_get_connection(req),
        [](evhttp_connection*, void* arg) {
            auto* s = static_cast<Stream*>(arg);
            if (!evhttp_request_get_connection(s->request)) evhttp_request_free(s->request);
            s->impl->close_stream(*s);
        },
        &stream);
    pump(stream);
}

void WebFront::Impl::close_stream(Stream& stream) {
    {
        std::lock_guard lock(mutex);
        --open_streams;
    }
    streams_gone.notify_all();
    streams.erase(stream.at);
}

// Sends the stream what it has not had yet, unless the browser has not taken
// the last write: a page that reads nothing costs a cursor, not a queue.
void WebFront::Impl::pump(Stream& stream) {
    if (stream.writing) return;
    std::string out;
    bool finished = false;
    {
        std::lock_guard lock(mutex);
        stream.next_line = std::max(stream.next_line, lines_dropped);
        for (std::size_t sent = 0; sent < kHistorySlice; ++sent) {
            // A page's event after the lines printed before it.
            if (stream.next_page < pages.size() && pages[stream.next_page].lines_before <= stream.next_line) {
                out += pages[stream.next_page++].event;
            } else if (stream.next_line < lines_published) {
                const std::size_t at = stream.next_line - lines_dropped;
                const std::size_t begin = at == 0 ? 0 : line_ends[at - 1];
                out += sse_event("line", "{\"n\":" + std::to_string(stream.next_line) +
                                             ",\"page\":" + std::to_string(stream.next_page) + ",\"text\":" +
                                             json_string(std::string_view(line_text).substr(
                                                 begin, line_ends[at] - begin - 1)) +
                                             "}");
                ++stream.next_line;
            } else {
                break;
            }
        }
        if (stream.next_line == lines_published && stream.next_page == pages.size()) {
            if (stream.progress != progress_version)
                out += sse_event("progress", "{\"lines\":" + json_progress(progress_lines) + "}");
            if (stream.state != state_version) out += state_json();
            stream.progress = progress_version;
            stream.state = state_version;
            finished = ended;
        }
    }
    if (finished) out += sse_event("end", "{}");
    if (out.empty()) return;
    stream.idle_since_keep_alive = false;
    stream.finishing = finished;
    send(stream, out);
}

// One write at a time: the next once the browser has taken this one. The
// last (the end of the run) ends the answer once the browser has it, and
// only then is the stream gone: stop() waits for that, not for less.
void WebFront::Impl::send(Stream& stream, std::string_view out) {
    stream.writing = true;
    evbuffer* buffer = evbuffer_new();
    evbuffer_add(buffer, out.data(), out.size());
    evhttp_send_reply_chunk_with_cb(
        stream.request, buffer,
        [](evhttp_connection* connection, void* arg) {
            auto* s = static_cast<Stream*>(arg);
            s->writing = false;
            if (!s->finishing) return s->impl->pump(*s);
            evhttp_connection_set_closecb(connection, nullptr, nullptr);
            evhttp_send_reply_end(s->request);
            s->impl->close_stream(*s);
        },
        &stream);
    evbuffer_free(buffer);
}

void WebFront::Impl::pump_all() {
    for (auto it = streams.begin(); it != streams.end();) pump(*it++);  // pump may close the stream
}

WebFront::WebFront(WebOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

WebFront::~WebFront() { stop(); }

bool WebFront::start(std::string* error) {
    Impl& i = *impl_;
    int port = 0;
    const int listener = listen_on(i.options.address, i.options.port, &port);
    if (listener < 0) {
        if (error)
            *error = "cannot serve the live view on " +
                     WebOrigin(i.options.address, i.options.port).authority() + ": " + std::strerror(errno);
        return false;
    }
    i.origin = WebOrigin(i.options.address, port);
    i.access.serve_on_port(port);
    if (pipe2(i.wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0 || !(i.base = event_base_new()) ||
        !(i.http = evhttp_new(i.base))) {
        ::close(listener);
        if (error) *error = "cannot start the live view: " + std::string(std::strerror(errno));
        return false;
    }
    evhttp_set_timeout(i.http, kIdleSeconds);
    evhttp_set_max_body_size(i.http, 4096);
    evhttp_set_max_headers_size(i.http, 16384);
    evhttp_set_allowed_methods(i.http, EVHTTP_REQ_GET | EVHTTP_REQ_HEAD | EVHTTP_REQ_POST);
    evhttp_set_gencb(
        i.http, [](evhttp_request* req, void* arg) { static_cast<Impl*>(arg)->handle(req); }, &i);
    evconnlistener* accepting = evconnlistener_new(
        i.base, nullptr, nullptr, LEV_OPT_CLOSE_ON_FREE | LEV_OPT_CLOSE_ON_EXEC, -1, listener);
    evhttp_bind_listener(i.http, accepting);
    i.wake_event = event_new(
        i.base, i.wake_pipe[0], EV_READ | EV_PERSIST,
        [](evutil_socket_t fd, short, void* arg) {
            auto& impl = *static_cast<Impl*>(arg);
            char drained[64];
            while (::read(fd, drained, sizeof drained) > 0) {
            }
            impl.wake_pending = false;
            bool quit;
            {
                std::lock_guard lock(impl.mutex);
                quit = impl.quit;
            }
            if (quit) return static_cast<void>(event_base_loopbreak(impl.base));
            impl.pump_all();
        },
        &i);
    event_add(i.wake_event, nullptr);
    i.keep_alive = event_new(
        i.base, -1, EV_PERSIST,
        [](evutil_socket_t, short, void* arg) {
            auto& impl = *static_cast<Impl*>(arg);
            for (auto it = impl.streams.begin(); it != impl.streams.end();) {
                Impl::Stream& s = *it++;
                if (s.idle_since_keep_alive && !s.writing) impl.send(s, ": still here\n\n");
                s.idle_since_keep_alive = true;
            }
        },
        &i);
    event_add(i.keep_alive, &kKeepAlive);
    // The signals belong to the event loop's signalfd: a SIGCHLD taken by
    // this thread would never reach it. A write to a closed browser gets
    // EPIPE instead of SIGPIPE.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    i.thread = std::thread([&i] { event_base_dispatch(i.base); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

std::string WebFront::url() const {
    return "http://" + impl_->origin.authority() + "/?token=" + impl_->access.secret();
}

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
    }
    i.wake();
    {
        // The pages that read get the end; one that does not is not waited for.
        std::unique_lock lock(i.mutex);
        i.streams_gone.wait_for(lock, kGoodbye, [&i] { return i.open_streams == 0; });
        i.quit = true;
    }
    i.wake_pending = false;
    i.wake();
    i.thread.join();
}

std::string WebFront::Impl::state_json() const {
    return sse_event("state", "{\"settings\":" + json_string(settings) + ",\"link\":" +
                                  json_string(options.link) + ",\"bytes\":" + std::to_string(counters.bytes) +
                                  ",\"commands\":" + std::to_string(counters.commands) +
                                  ",\"pages\":" + std::to_string(counters.pages) +
                                  ",\"status_requests\":" + std::to_string(counters.status_requests) + "}");
}

void WebFront::transcript_written(const std::string& lines) {
    Impl& i = *impl_;
    std::unique_lock lock(i.mutex);
    const std::size_t base = i.line_text.size();
    for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
        i.line_ends.push_back(static_cast<std::uint32_t>(base + end + 1));
        ++i.lines_published;
    }
    i.line_text.append(lines);
    if (i.line_text.size() > kLineTextKept) {
        // The oldest quarter goes at once, so the copying is seldom.
        const std::size_t drop = i.line_ends.size() / 4 + 1;
        const std::size_t bytes = i.line_ends[drop - 1];
        i.line_text.erase(0, bytes);
        i.line_ends.erase(i.line_ends.begin(), i.line_ends.begin() + static_cast<std::ptrdiff_t>(drop));
        for (std::uint32_t& end : i.line_ends) end -= static_cast<std::uint32_t>(bytes);
        i.lines_dropped += drop;
    }
    i.wake_streams(lock);
}

void WebFront::page_complete(const CompletedPage& page) {
    Impl& i = *impl_;
    std::vector<std::string> names;
    for (const std::string& file : page.files) names.push_back(file.substr(file.rfind('/') + 1));
    const std::string title =
        std::string(page.document ? "document " : "page ") + std::to_string(page.number);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(page.ended_at.time_since_epoch()).count();
    std::unique_lock lock(i.mutex);
    std::string event = sse_event(
        "page", "{\"page\":" + std::to_string(i.pages.size()) + ",\"title\":" + json_string(title) +
                    ",\"files\":" + json_strings(names) + ",\"cut_at\":" + std::to_string(ms) + "}");
    i.pages.push_back({i.lines_published, std::move(event)});
    i.files.insert(names.begin(), names.end());
    i.wake_streams(lock);
}

void WebFront::page_in_progress(const std::vector<ProgressLine>& lines) {
    std::unique_lock lock(impl_->mutex);
    impl_->progress_lines = lines;
    ++impl_->progress_version;
    impl_->wake_streams(lock);
}

void WebFront::state(const std::string& settings, const PrinterCounters& counters) {
    std::unique_lock lock(impl_->mutex);
    impl_->settings = settings;
    impl_->counters = counters;
    ++impl_->state_version;
    impl_->wake_streams(lock);
}

}  // namespace quenda::vprinter
