// What a walk over a tree could not read: folders that could not be opened or listed, and whether a cap
// cut the walk short. The reports built on a walk carry it, so that a partial result never reads as whole.
#pragma once

#include <cstdint>
#include <string>

struct WalkGaps {
    std::int64_t unreadableFolders = 0;
    // The first folder that could not be read, as a full path.
    std::string firstUnreadable;
    // A cap on entries, results or depth stopped the walk with more left to see.
    bool reachedCap = false;

    void noteUnreadable(const std::string& path)
    {
        if (unreadableFolders++ == 0) {
            firstUnreadable = path;
        }
    }
    void add(const WalkGaps& other)
    {
        if (other.unreadableFolders > 0 && unreadableFolders == 0) {
            firstUnreadable = other.firstUnreadable;
        }
        unreadableFolders += other.unreadableFolders;
        reachedCap = reachedCap || other.reachedCap;
    }
    bool isComplete() const { return unreadableFolders == 0 && !reachedCap; }

    friend bool operator==(const WalkGaps&, const WalkGaps&) = default;
};
