/*
 * Provides two thread pools. WorkQueue runs jobs first in, first out on fixed threads and lets
 * them finish queued jobs on Stop. FairQueue keeps a list of keyed jobs; on each turn, a free
 * thread picks under the mutex one job whose key has none running, preferring lower rank and then
 * keys that posted fewer jobs recently. Jobs that waited too long, or that were still waiting at
 * Stop, get their refuse callback instead of running.
 */
#include "workqueue.h"

#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

WorkQueue::WorkQueue(int threads) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { run(); });
}

WorkQueue::~WorkQueue() {
    Stop();
}

bool WorkQueue::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
    }
    changed_.notify_one();
    return true;
}

// The threads leave only once the queue is empty, so every accepted job still runs; joinable makes
// a second Stop harmless.
void WorkQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) {
        if (t.joinable())
            t.join();
    }
}

void WorkQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Reached empty only when stopping, since the wait needs a job or the stop flag.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

namespace {

// How long, and for how many clients at most, the jobs each client posted are counted.
constexpr std::int64_t kRecentMs = 60000;
constexpr size_t kMostRecentKeys = 100000;

std::int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

FairQueue::FairQueue(const Limits& limits) : limits_(limits) {
    for (int i = 0; i < limits_.threads; ++i)
        threads_.emplace_back([this] { work(); });
}

FairQueue::~FairQueue() {
    Stop();
}

bool FairQueue::Post(const std::string& key, std::function<int()> rank, std::function<void()> job,
                     std::function<void()> refuse) {
    {
        std::lock_guard lock(mutex_);
        size_t& ofKey = waitingByKey_[key];
        // With waitingPerKey 2, a key's third waiting job is turned away. A false return calls no
        // refuse; the caller answers itself.
        if (stopping_ || jobs_.size() >= limits_.waiting || ofKey >= limits_.waitingPerKey) {
            // operator[] created a zero entry for this key; erasing it keeps rejected keys from
            // piling up.
            if (ofKey == 0)
                waitingByKey_.erase(key);
            return false;
        }
        ++ofKey;
        const std::int64_t now = steadyNowMs();
        // Post counts start over every 60 s or at 100000 keys, so a key's count covers at most the
        // current window.
        if (now - recentSince_ > kRecentMs || recentPosts_.size() >= kMostRecentKeys) {
            recentPosts_.clear();
            recentSince_ = now;
        }
        ++recentPosts_[key];
        jobs_.push_back(Job{key, std::move(rank), std::move(job), std::move(refuse), now});
    }
    changed_.notify_one();
    return true;
}

void FairQueue::Stop() {
    std::list<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Waiting jobs are taken out and refused outside the lock; jobs already running finish
        // before the threads are joined.
        left.swap(jobs_);
        waitingByKey_.clear();
    }
    changed_.notify_all();
    for (Job& job : left)
        job.refuse();
    for (std::thread& t : threads_) {
        if (t.joinable())
            t.join();
    }
}

// Called with mutex_ held; jobs that waited too long are moved into stale instead of being picked.
std::list<FairQueue::Job>::iterator FairQueue::pick(std::vector<Job>& stale, bool& low) {
    const std::int64_t now = steadyNowMs();
    // Under a crowd the newest of a rank goes first: the oldest have waited the longest already, and their
    // clients may have given up.
    const bool crowded = jobs_.size() > static_cast<size_t>(2 * limits_.threads);
    std::set<std::string> seen;
    auto best = jobs_.end();
    int bestRank = 0;
    int bestPosts = 0;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (now - it->since > limits_.longestWaitMs) {
            if (--waitingByKey_[it->key] == 0)
                waitingByKey_.erase(it->key);
            stale.push_back(std::move(*it));
            it = jobs_.erase(it);
            continue;
        }
        // Only the first waiting job of a key, and only while none of its jobs runs.
        if (running_.count(it->key) || !seen.insert(it->key).second) {
            ++it;
            continue;
        }
        // rank runs under the lock on every pick, so its value can change between turns.
        const int rank = it->rank ? it->rank() : 0;
        // Jobs of low rank may occupy at most lowRankThreads threads at once; others wait even
        // when a thread is free.
        if (rank >= limits_.lowRank && lowRunning_ >= limits_.lowRankThreads) {
            ++it;
            continue;
        }
        // A client that keeps sending never gets ahead of one that asks once.
        const auto posted = recentPosts_.find(it->key);
        const int posts = posted == recentPosts_.end() ? 0 : posted->second;
        // Without a crowd, the first, oldest of equal jobs wins; under a crowd, each later equal
        // job replaces it, so the newest wins.
        if (best == jobs_.end() || rank < bestRank || (rank == bestRank && posts < bestPosts) ||
            (rank == bestRank && posts == bestPosts && crowded)) {
            best = it;
            bestRank = rank;
            bestPosts = posts;
        }
        ++it;
    }
    low = best != jobs_.end() && bestRank >= limits_.lowRank;
    return best;
}

void FairQueue::work() {
    // Linux takes the niceness of the calling thread alone.
    if (limits_.niceness != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + limits_.niceness);
    std::unique_lock lock(mutex_);
    for (;;) {
        std::vector<Job> stale;
        bool low = false;
        const auto next = pick(stale, low);
        // Stale jobs are refused without the lock, and then a fresh pick is made.
        if (!stale.empty()) {
            lock.unlock();
            for (Job& job : stale)
                job.refuse();
            stale.clear();
            lock.lock();
            continue;
        }
        // Returns only when stopping leaves nothing to pick; Stop empties jobs_, so every thread
        // gets here.
        if (next == jobs_.end()) {
            if (stopping_)
                return;
            changed_.wait(lock);
            continue;
        }
        Job job = std::move(*next);
        jobs_.erase(next);
        if (--waitingByKey_[job.key] == 0)
            waitingByKey_.erase(job.key);
        const std::string key = job.key;
        // Marking the key as running keeps its other jobs waiting until this one has finished.
        running_.insert(key);
        lowRunning_ += low ? 1 : 0;
        lock.unlock();
        job.run();
        job = Job(); // what the job holds goes before the next of its key may run
        lock.lock();
        running_.erase(key);
        lowRunning_ -= low ? 1 : 0;
        // A freed key or low-rank slot can make a job pickable that no waiting thread could take
        // before, so all waiting threads are woken.
        changed_.notify_all();
    }
}
