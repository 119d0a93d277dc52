#include "picture_encoder.h"

#include <pthread.h>
#include <signal.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "mono_png.h"

namespace quenda::vprinter {
namespace {

// A job drawn and encoded, waiting for its turn to be written.
struct Encoded {
    PageKind kind;
    bool page_ends;
    std::string name;  // empty: no picture
    std::vector<uint8_t> png;
    std::string error;
    bool ok;
};

struct Job {
    PageKind kind;
    DrawPicture draw;  // none: the page ends with no picture of its own
    bool page_ends;
    uint64_t turn = 0;  // its place in the order of writing
};

size_t lane(PageKind kind) { return kind == PageKind::document ? 1 : 0; }

// The picture's PNG bytes appended to *png; false with the reason.
bool encode(const PackedPicture& picture, std::vector<uint8_t>* png, PngMemory& memory, std::string* error) {
    MonoPngEncoder encoder(picture.width, picture.height, png, &memory);
    const size_t row_bytes = static_cast<size_t>(picture.width + 7) / 8;
    for (size_t at = 0; at + row_bytes <= picture.rows.size(); at += row_bytes)
        encoder.write_row(picture.rows.data() + at);
    if (encoder.finish()) return true;
    *error = "cannot encode a picture: " + encoder.error();
    return false;
}

}  // namespace

// Each thread takes the oldest job, draws and encodes it while the others do
// theirs, then waits for its turn to hand it to the sink, so that files are
// written, and pages end, in the order they came. A caller waiting for them
// all lends a hand.
struct PictureEncoder::Impl {
    explicit Impl(PictureSink s) : sink(std::move(s)) {}

    // Once the drawing is ahead of the encoding; none for a single picture,
    // which the caller of wait() encodes (a thread costs more to start). The
    // threads take no signal: a program that waits for its signals on a
    // descriptor (signalfd) blocks them in its own threads only. A thread
    // that cannot be started leaves the work to the others and the caller.
    void start_threads() {
        if (started) return;
        started = true;
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        try {
            for (std::thread& t : threads) t = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    PictureSink sink;
    std::mutex mutex;
    // Each woken for its own reason only: a job queued (or stopping), a
    // job taken (room for the drawing), a job written (the next one's turn).
    std::condition_variable work, room, written;
    // Under mutex, all of them.
    std::deque<Job> queued;
    std::map<uint64_t, Encoded> encoded;  // by turn
    bool writing = false;                 // a thread is writing the encoded jobs whose turn has come
    uint64_t next_turn = 0;               // the turn of the next job queued
    uint64_t writing_turn = 0;            // the job whose turn it is to be written
    bool stopping = false;
    bool started = false;
    std::array<WrittenPage, 2> in_progress;  // receipt, document
    std::vector<WrittenPage> ended;
    // What each thread keeps from picture to picture; the caller's for the
    // thread that adds and waits.
    struct Scratch {
        PngMemory memory;
        GlyphCache glyphs;
    };
    Scratch caller_scratch;
    std::array<std::thread, 3> threads;

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        std::unique_lock lock(mutex);  // what no thread was there to take
        while (!queued.empty()) do_oldest(lock, caller_scratch);
    }

    void run() {
        Scratch scratch;
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stopping || !queued.empty(); });
            if (queued.empty()) return;
            do_oldest(lock, scratch);
        }
    }

    // Takes the oldest job, draws and encodes it while the others do theirs,
    // and leaves it to be written in its turn; the first to finish when none
    // writes writes every job whose turn has come, so that no thread idles
    // waiting for its turn. Called and left with the lock held.
    void do_oldest(std::unique_lock<std::mutex>& lock, Scratch& scratch) {
        Job job = std::move(queued.front());
        queued.pop_front();
        lock.unlock();
        room.notify_one();
        Encoded done{job.kind, job.page_ends, {}, {}, {}, false};
        try {
            std::optional<PackedPicture> picture;
            if (job.draw) picture = job.draw(scratch.glyphs);
            job.draw = nullptr;  // what it held goes now, not at the next job
            done.ok = !picture || encode(*picture, &done.png, scratch.memory, &done.error);
            if (picture) done.name = std::move(picture->name);
        } catch (const std::exception& e) {  // out of memory: the thread goes on
            done.error = std::string("cannot encode a picture: ") + e.what();
        }
        lock.lock();
        encoded.emplace(job.turn, std::move(done));
        if (writing) return;
        writing = true;
        for (auto next = encoded.find(writing_turn); next != encoded.end();
             next = encoded.find(writing_turn)) {
            Encoded e = std::move(next->second);
            encoded.erase(next);
            lock.unlock();
            // Alone: only one thread writes at a time.
            const bool has_picture = !e.name.empty();
            if (e.ok && has_picture) e.ok = write(e.name, e.png, &e.error);
            lock.lock();
            WrittenPage& page = in_progress[lane(e.kind)];
            if (e.ok && has_picture)
                page.files.push_back(e.name);
            else if (!e.ok && page.error.empty())
                page.error = e.error;
            if (e.page_ends) ended.push_back(std::exchange(page, {}));
            ++writing_turn;
            room.notify_one();
            written.notify_all();
        }
        writing = false;
    }

    bool write(const std::string& name, const std::vector<uint8_t>& png, std::string* error) {
        try {
            return sink(name, png, error);
        } catch (const std::exception& e) {
            *error = "cannot write " + name + ": " + e.what();
            return false;
        }
    }
};

PictureEncoder::PictureEncoder(PictureSink sink) : impl_(std::make_unique<Impl>(std::move(sink))) {}

PictureEncoder::~PictureEncoder() { impl_->stop(); }

void PictureEncoder::add(PageKind kind, std::optional<PackedPicture> picture, bool page_ends) {
    DrawPicture draw;
    if (picture) draw = [p = std::move(*picture)](GlyphCache&) { return p; };
    add(kind, std::move(draw), page_ends);
}

void PictureEncoder::add(PageKind kind, DrawPicture draw, bool page_ends) {
    Impl& i = *impl_;
    {
        std::unique_lock lock(i.mutex);
        if (!i.queued.empty()) i.start_threads();
        while (i.queued.size() + i.encoded.size() >= kMostWaiting) {
            if (i.threads.front().joinable())
                i.room.wait(lock);
            else
                i.do_oldest(lock, i.caller_scratch);  // no thread could be started
        }
        i.queued.push_back({kind, std::move(draw), page_ends, i.next_turn++});
    }
    i.work.notify_one();
}

std::vector<WrittenPage> PictureEncoder::wait() {
    Impl& i = *impl_;
    std::unique_lock lock(i.mutex);
    while (i.writing_turn != i.next_turn) {
        if (i.queued.empty())
            i.written.wait(lock);
        else
            i.do_oldest(lock, i.caller_scratch);  // rather than wait for a thread to wake up
    }
    return std::exchange(i.ended, {});
}

}  // namespace quenda::vprinter
