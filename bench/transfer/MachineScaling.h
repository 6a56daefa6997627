#pragma once

// What this machine's cores give to work that runs on all of them at once, apart from any transfer: a
// loop that only computes, and one that reads and writes a buffer of its own at random places (as the
// load, copy and save of a model do). Each is timed on one thread, then on `threads` threads that each
// do the same work at once; the ratio is the efficiency that no program reaches beyond on this machine
// for work of that kind. Virtual machines share their cores' caches, memory and clock with others, so the
// figure is measured, not assumed.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace machine {

struct Scaling
{
    double compute = 0; // per-thread speed with all threads busy, against one thread alone
    double memory = 0;
};

namespace detail {

inline std::uint64_t computeLoop()
{
    std::uint64_t x = 1;
    for (std::uint64_t i = 0; i < 40000000; ++i)
        x = x * 6364136223846793005ULL + i;
    return x;
}

// 2 MB a thread: about what one unit's models take while it converts
inline std::uint64_t memoryLoop()
{
    std::vector<std::uint32_t> buffer(std::size_t(1) << 19, 1);
    const std::size_t mask = buffer.size() - 1;
    std::uint64_t state = 1, sum = 0;
    for (int i = 0; i < 6000000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::uint32_t &cell = buffer[(state >> 33) & mask];
        sum += cell;
        cell = std::uint32_t(sum);
    }
    return sum;
}

// the best of three runs, each of `threads` threads doing the loop once
template <typename Loop>
double bestSeconds(int threads, Loop loop)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::uint64_t> results(static_cast<std::size_t>(threads));
        const auto begin = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&results, t, loop]() { results[std::size_t(t)] = loop(); });
        for (std::thread &worker : workers)
            worker.join();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        best = std::min(best, took.count());
        // the results are kept, so that the loops are not optimised away
        volatile std::uint64_t sink = results.front();
        (void)sink;
    }
    return best;
}

} // namespace detail

inline Scaling measure(int threads)
{
    Scaling s;
    s.compute = detail::bestSeconds(1, detail::computeLoop) / detail::bestSeconds(threads, detail::computeLoop);
    s.memory = detail::bestSeconds(1, detail::memoryLoop) / detail::bestSeconds(threads, detail::memoryLoop);
    return s;
}

} // namespace machine
