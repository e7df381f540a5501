// The one walk of the particle code's arrays (an emitter's particles, the manager's active
// templates): every entry in order, entries appended during the walk included, dropping those the
// visit refuses and moving the rest down in place, so the order is kept and nothing is
// allocated. Entries are reached by index only: a visit may append, and an append may move the
// array.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Visits items[i] with visit(i); an item stays when visit returns true, and moved(from, to)
// follows each move of a staying item. When `generation` changes during a visit (the array was
// emptied meanwhile), the walk stops and leaves the array as it then is.
template <class T, class Visit, class Moved>
void CompactingWalk(std::vector<T>& items, const unsigned& generation, Visit visit, Moved moved)
{
    const unsigned start = generation;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool stays = visit(i);
        if (generation != start)
            return;
        if (!stays)
            continue;
        if (kept != i) {
            items[kept] = std::move(items[i]);
            moved(i, kept);
        }
        ++kept;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}
