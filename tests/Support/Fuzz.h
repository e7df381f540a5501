// Short fuzz runs for the readers of outside data. Each run feeds a reader a fixed number of inputs
// from a fixed seed, so that every build, slow or optimised, reads the same ones: pure noise biased
// toward the format's own symbols, a valid input with bytes changed, removed or inserted (and
// fragments of the format spliced in), and the valid input cut short anywhere; inputs that once
// troubled the reader join the valid one as seeds. The reader gets an exact-size buffer, so that a
// read past its end is caught by the sanitizers; a hang shows as the test's timeout.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

struct SPFuzzInput {
    std::string valid;                   // a good input of the format
    std::vector<std::string> fragments;  // pieces of the format worth splicing in
    std::string symbols = "\n;, \"[]";   // characters the noise favours
    // Inputs known to have troubled a reader once: read as they stand after the valid one, and
    // changed and cut like it.
    std::vector<std::string> seeds = {};
};

namespace FuzzDetail {
inline std::string Noise(std::mt19937& random, const std::string& symbols)
{
    std::string bytes(random() % 300, '\0');
    for (char& c : bytes)
        c = (random() % 2 || symbols.empty()) ? static_cast<char>(random()) : symbols[random() % symbols.size()];
    return bytes;
}

// What a mutation or a cut starts from: the valid input or a seed. Without seeds it draws nothing,
// so the runs of those readers stay as they were.
inline const std::string& Base(std::mt19937& random, const SPFuzzInput& input)
{
    if (input.seeds.empty())
        return input.valid;
    const std::size_t pick = random() % (input.seeds.size() + 1);
    return pick == 0 ? input.valid : input.seeds[pick - 1];
}

inline std::string Mutation(std::mt19937& random, const SPFuzzInput& input)
{
    std::string bytes = Base(random, input);
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
        switch (random() % 4) {
        case 0:
            if (!bytes.empty())
                bytes[at] = static_cast<char>(random());
            break;
        case 1:
            if (!bytes.empty())
                bytes.erase(at, 1 + random() % 16);
            break;
        case 2:
            if (!input.fragments.empty())
                bytes.insert(at, input.fragments[random() % input.fragments.size()]);
            break;
        default:
            if (!bytes.empty())
                bytes[at] ^= static_cast<char>(1u << (random() % 8));
            break;
        }
    }
    return bytes;
}

}  // namespace FuzzDetail

// How many generated inputs a fuzz run feeds its reader unless it says otherwise.
inline constexpr int kFuzzInputs = 1000;

// Runs the reader on the valid input and the seeds, then on `inputs` generated ones, the same in
// every build for a seed; returns how many generated inputs it read.
inline int FuzzReader(const SPFuzzInput& input, const std::function<void(const std::vector<char>& bytes)>& reader,
                      int inputs = kFuzzInputs, unsigned seed = 20261216u)
{
    std::mt19937 random(seed);
    reader(std::vector<char>(input.valid.begin(), input.valid.end()));
    for (const std::string& known : input.seeds)
        reader(std::vector<char>(known.begin(), known.end()));
    int runs = 0;
    for (; runs < inputs; ++runs) {
        std::string bytes;
        switch (random() % 3) {
        case 0:
            bytes = FuzzDetail::Noise(random, input.symbols);
            break;
        case 1:
            bytes = FuzzDetail::Mutation(random, input);
            break;
        default: {
            const std::string& base = FuzzDetail::Base(random, input);
            bytes = base.substr(0, base.empty() ? 0 : random() % base.size());
            break;
        }
        }
        reader(std::vector<char>(bytes.begin(), bytes.end()));
    }
    return runs;
}

// A run bounded by seconds would read fewer inputs in a slower build: a count is asked for.
int FuzzReader(const SPFuzzInput&, const std::function<void(const std::vector<char>&)>&, double seconds,
               unsigned seed = 0) = delete;
