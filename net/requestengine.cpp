#include "requestengine.h"

#include "curllibrary.h"
#include "global.h"

#include <QHash>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kMaxBody = 16 * 1024 * 1024; // an answer this large is no answer of the service
// Connections to one host are kept and used for one request after another; a burst beyond this many queues
// for a moment instead of opening a connection each. Enough for hundreds of numbers polling every second over
// a link of 100 ms or more (each connection carries one request per round trip), so that polls do not pile up
// ahead of the user's own requests.
constexpr long kHostConnections = 64;
constexpr int kMaxSpareHandles = 64;

struct Transfer {
    quint64 id = 0;
    QByteArray url;
    Clock::time_point due;
    long connectMs = 0;
    TRequestEngine::Done done;
    CURL* curl = nullptr;
    QByteArray body;
    THttpResult result;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + static_cast<qsizetype>(n) > kMaxBody)
        return 0;
    // Called from libcurl's C code, which an exception must not cross: a body that cannot be held fails the transfer.
    try {
        t->body.append(data, static_cast<qsizetype>(n));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return n;
}

} // namespace

class TRequestEngine::Worker {
public:
    Worker() {
        multi = Curl().multi_init();
        Curl().multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kHostConnections);
        Curl().multi_setopt(multi, CURLMOPT_MAXCONNECTS, 4 * kHostConnections);
        std::thread([this] { Run(); }).detach(); // lives to the process end, like the connections it keeps
    }

    quint64 Start(const QByteArray& url, int delayMs, int connectMs, Done done) {
        auto* t = new Transfer;
        t->url = url;
        t->connectMs = connectMs;
        t->due = Clock::now() + std::chrono::milliseconds(std::max(0, delayMs));
        t->done = std::move(done);
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            t->id = ++lastId;
            wake = NothingQueued();
            incoming.push_back(t);
        }
        if (wake)
            Curl().multi_wakeup(multi);
        return t->id;
    }

    void Cancel(quint64 id) {
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            wake = NothingQueued();
            cancels.push_back(id);
        }
        if (wake)
            Curl().multi_wakeup(multi);
    }

private:
    // With something queued already, the engine has been woken and has not taken it yet: one wake-up serves
    // a burst of requests.
    bool NothingQueued() const { return incoming.empty() && cancels.empty(); }

    void Run() {
        std::vector<Transfer*> ended;
        for (;;) {
            TakeIncoming(ended);
            StartDue();
            int running = 0;
            Curl().multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                Transfer* t = active.take(msg->easy_handle);
                if (!t)
                    continue;
                byId.remove(t->id);
                ReadFailure(msg->easy_handle, msg->data.result, t->result);
                Finish(t, msg->data.result == CURLE_OK);
                ended.push_back(t);
            }
            // All the answers of this round go out back to back: their owners' thread takes them in one pass.
            for (Transfer* t : ended)
                Deliver(t);
            ended.clear();
            Curl().multi_poll(multi, nullptr, 0, WaitMs(), nullptr);
        }
    }

    void TakeIncoming(std::vector<Transfer*>& ended) {
        std::vector<Transfer*> added;
        std::vector<quint64> cancelled;
        {
            std::lock_guard lock(mutex);
            added.swap(incoming);
            cancelled.swap(cancels);
        }
        for (Transfer* t : added) {
            byId.insert(t->id, t);
            waiting.push_back(t);
        }
        for (const quint64 id : cancelled) {
            Transfer* t = byId.take(id);
            if (!t)
                continue; // it has ended already (a request may be cancelled more than once)
            t->result.failure = THttpFailure::Cancelled;
            if (t->curl) {
                active.remove(t->curl);
                Finish(t, false);
            } else {
                std::erase(waiting, t);
            }
            ended.push_back(t);
        }
    }

    void StartDue() {
        const Clock::time_point now = Clock::now();
        for (auto it = waiting.begin(); it != waiting.end();) {
            if ((*it)->due > now) {
                ++it;
                continue;
            }
            Transfer* t = *it;
            it = waiting.erase(it);
            t->curl = TakeHandle();
            SetGetOptions(t->curl, t->url.constData(), t->connectMs, &writeBody, t);
            active.insert(t->curl, t);
            Curl().multi_add_handle(multi, t->curl);
        }
    }

    // A finished transfer gives its handle back for the next request: no allocation of its buffers again.
    void Finish(Transfer* t, bool ok) {
        if (ok)
            ReadCompleted(t->curl, std::move(t->body), t->result);
        Curl().multi_remove_handle(multi, t->curl);
        GiveHandle(t->curl);
        t->curl = nullptr;
        t->body = QByteArray();
    }

    void Deliver(Transfer* t) {
        try {
            t->done(t->result);
        } catch (const std::exception&) {
            // an owner's failure must not end the engine
            LogSwallowed("request engine: owner of an answer");
        }
        delete t;
    }

    CURL* TakeHandle() {
        if (spare.empty())
            return Curl().easy_init();
        CURL* curl = spare.back();
        spare.pop_back();
        return curl;
    }

    void GiveHandle(CURL* curl) {
        if (static_cast<int>(spare.size()) >= kMaxSpareHandles) {
            Curl().easy_cleanup(curl);
            return;
        }
        Curl().easy_reset(curl);
        spare.push_back(curl);
    }

    int WaitMs() const {
        long curlMs = -1;
        Curl().multi_timeout(multi, &curlMs);
        // libcurl's own deadline, but a look at least every 100 ms while requests are out: a request queued for a
        // connection of its host may otherwise wait for the next deadline of another.
        const long most = active.isEmpty() ? 60000 : 100;
        long ms = curlMs < 0 ? most : std::min(curlMs, most);
        const Clock::time_point now = Clock::now();
        for (const Transfer* t : waiting) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->due - now).count();
            ms = std::min<long>(ms, std::max<long>(0, left));
        }
        return static_cast<int>(ms);
    }

    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<Transfer*> incoming; // guarded by mutex
    std::vector<quint64> cancels;    // guarded by mutex
    quint64 lastId = 0;              // guarded by mutex
    // Touched on the engine's thread only.
    QHash<quint64, Transfer*> byId;
    std::vector<Transfer*> waiting; // not yet due
    QHash<CURL*, Transfer*> active;
    std::vector<CURL*> spare;
};

TRequestEngine::TRequestEngine() : worker(new Worker) {}

TRequestEngine& TRequestEngine::instance() {
    static auto* engine = new TRequestEngine; // left to the process end: its thread may be inside a request
    return *engine;
}

quint64 TRequestEngine::Start(const QByteArray& url, int delayMs, int connectMs, Done done) {
    return worker->Start(url, delayMs, connectMs, std::move(done));
}

void TRequestEngine::Cancel(quint64 id) {
    worker->Cancel(id);
}
