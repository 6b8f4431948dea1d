#pragma once
// Read-only values that every instance of the process makes alike (a response's spectra, a fade's
// curve) held once: the table hands out the value held for a key, or makes it, and keeps only a weak
// reference, so the value goes with its last holder.
//
// A table is a file-local object of the file that uses it, never a static of an inline function:
// those are merged across every library of the process, and the VST3 and LV2 builds loaded in one
// host would then share, and at exit free, each other's entries.
//
// Threads: obtain runs where values are prepared (never the audio thread) and may run on several
// threads at once; it builds under the table's lock, so that instances asking at once build once.

#include <functional>
#include <map>
#include <memory>
#include <mutex>

template <class Key, class Value> class SharedTable
{
public:
    std::shared_ptr<const Value> obtain(const Key& key, const std::function<std::unique_ptr<Value>()>& build)
    {
        const std::lock_guard<std::mutex> guard(lock);
        auto& entry = held[key];
        if (auto value = entry.lock())
            return value;
        // Entries nobody holds any more are dropped on the way.
        for (auto it = held.begin(); it != held.end();)
            it = it->second.expired() && &it->second != &entry ? held.erase(it) : std::next(it);
        std::shared_ptr<const Value> made = build();
        entry = made;
        return made;
    }

private:
    std::mutex lock;
    std::map<Key, std::weak_ptr<const Value>> held;
};
