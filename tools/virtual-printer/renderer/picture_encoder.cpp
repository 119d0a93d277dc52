#include "picture_encoder.h"

#include <pthread.h>
#include <signal.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "mono_png.h"

namespace quenda::vprinter {
namespace {

struct Job {
    PageKind kind;
    std::optional<PackedPicture> picture;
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

// Each thread takes the oldest job, encodes it while the others encode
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
    uint64_t next_turn = 0;     // the turn of the next job queued
    uint64_t writing_turn = 0;  // the job whose turn it is to be written
    bool stopping = false;
    bool started = false;
    std::array<WrittenPage, 2> in_progress;  // receipt, document
    std::vector<WrittenPage> ended;
    PngMemory caller_memory;  // for the thread that adds and waits
    std::array<std::thread, 2> threads;

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        std::unique_lock lock(mutex);  // what no thread was there to take
        while (!queued.empty()) do_oldest(lock, caller_memory);
    }

    void run() {
        PngMemory memory;
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stopping || !queued.empty(); });
            if (queued.empty()) return;
            do_oldest(lock, memory);
        }
    }

    // Takes the oldest job, encodes it while the others encode theirs, then
    // waits for its turn to write it. Called and left with the lock held.
    void do_oldest(std::unique_lock<std::mutex>& lock, PngMemory& memory) {
        Job job = std::move(queued.front());
        queued.pop_front();
        lock.unlock();
        room.notify_one();
        std::vector<uint8_t> png;
        std::string error;
        bool ok = false;
        try {
            ok = !job.picture || encode(*job.picture, &png, memory, &error);
        } catch (const std::exception& e) {  // out of memory: the thread goes on
            error = std::string("cannot encode a picture: ") + e.what();
        }
        lock.lock();
        written.wait(lock, [&] { return writing_turn == job.turn; });
        lock.unlock();
        // Alone now: the others wait for their turns.
        if (ok && job.picture) ok = write(job.picture->name, png, &error);
        lock.lock();
        WrittenPage& page = in_progress[lane(job.kind)];
        if (ok && job.picture)
            page.files.push_back(job.picture->name);
        else if (!ok && page.error.empty())
            page.error = error;
        if (job.page_ends) ended.push_back(std::exchange(page, {}));
        ++writing_turn;
        written.notify_all();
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
    Impl& i = *impl_;
    {
        std::unique_lock lock(i.mutex);
        if (!i.queued.empty()) i.start_threads();
        while (i.queued.size() >= kMostWaiting) {
            if (i.threads.front().joinable())
                i.room.wait(lock);
            else
                i.do_oldest(lock, i.caller_memory);  // no thread could be started
        }
        i.queued.push_back({kind, std::move(picture), page_ends, i.next_turn++});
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
            i.do_oldest(lock, i.caller_memory);  // rather than wait for a thread to wake up
    }
    return std::exchange(i.ended, {});
}

}  // namespace quenda::vprinter
