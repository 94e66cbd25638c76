#pragma once

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A fixed set of threads working through a queue; Stop runs what is queued, then ends them.
class WorkQueue {
public:
    explicit WorkQueue(int threads);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // False once stopping: the job will not run.
    bool Post(std::function<void()> job);
    void Stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// Work from many clients on a few threads, so that no client holds up the others. Each job has a key (its
// client): the jobs of one key run one at a time, in order. Of the first waiting jobs of the keys not running,
// the one of the lowest rank goes next; the rank is asked anew at every pick, so a client's standing can change
// while it waits. Among equal ranks the key that posted fewer jobs lately goes first, and among those the
// oldest, unless more wait than the threads take in a moment: then the newest, whose client is the likeliest
// still to be there. Beyond the limits a job is turned away:
// its refusal runs instead.
class FairQueue {
public:
    struct Limits {
        int threads = 1;
        size_t waiting = 256;      // jobs waiting in all
        size_t waitingPerKey = 8;  // jobs of one key waiting
        int longestWaitMs = 20000; // a job waiting longer is turned away when a thread comes free
        // Jobs of this rank or above run on at most this many threads at once: the others stay for the rest.
        int lowRank = INT_MAX;
        int lowRankThreads = INT_MAX;
        // Added to the threads' niceness: work that may wait yields the processor to the rest when it is short.
        int niceness = 0;
    };

    explicit FairQueue(const Limits& limits);
    ~FairQueue();
    FairQueue(const FairQueue&) = delete;
    FairQueue& operator=(const FairQueue&) = delete;

    // False when the job is turned away at once (too many waiting, or stopping): then neither function runs.
    // Otherwise exactly one of job and refuse runs later, on a thread of the queue (refuse also on the thread
    // that calls Stop). rank is called with the queue's lock held: it must not post.
    bool Post(const std::string& key, std::function<int()> rank, std::function<void()> job,
              std::function<void()> refuse);
    // Turns away what waits, lets the running jobs end, then ends the threads.
    void Stop();

private:
    struct Job {
        std::string key;
        std::function<int()> rank;
        std::function<void()> run;
        std::function<void()> refuse;
        std::int64_t since = 0;
    };
    void work();
    // The next job to run, or none, and whether its rank is low; moves jobs waiting too long into stale. Called
    // with the lock held.
    std::list<Job>::iterator pick(std::vector<Job>& stale, bool& low);

    const Limits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Job> jobs_; // in the order they came
    std::map<std::string, size_t> waitingByKey_;
    // Jobs posted per key since recentSince_; started again every minute.
    std::map<std::string, int> recentPosts_;
    std::int64_t recentSince_ = 0;
    std::set<std::string> running_;
    int lowRunning_ = 0; // running jobs of a low rank
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};
