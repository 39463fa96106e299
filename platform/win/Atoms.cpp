/*
 * Interns texts as 16-bit numbers through two maps under one lock: one leads from the atom to the
 * text and its reference count, the other from the case-folded text to the atom. Adding and
 * deleting change both maps together, so they must stay in step.
 */
#include "platform/win/Atoms.h"

#include <map>
#include <mutex>

#include "platform/win/Text.h"

namespace plat {

namespace {

constexpr uint16_t kFirstStringAtom = 0xC000;
constexpr size_t kMaxAtomLength = 255;

struct AtomTable {
    std::mutex lock;
    struct Entry {
        std::u16string text;
        uint32_t references = 0;
    };
    std::map<uint16_t, Entry> byAtom;
    std::map<std::u16string, uint16_t> byFolded;
};

// Made on first use and never destroyed: atoms may be added while the
// libraries' static objects are made and deleted while they go away.
AtomTable& Table() {
    static AtomTable* table = new AtomTable();
    return *table;
}

}  // namespace

uint16_t GlobalAddAtom(std::u16string_view text) {
    if (text.empty() || text.size() > kMaxAtomLength) return 0;
    AtomTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const std::u16string folded = FoldCase(text);
    if (auto it = t.byFolded.find(folded); it != t.byFolded.end()) {
        // The first spelling is kept: adding "Abc" and then "ABC" gives one atom with two
        // references, and its name stays "Abc".
        ++t.byAtom[it->second].references;
        return it->second;
    }
    // The counter is 32 bits wide because a uint16_t would wrap from 0xFFFF to 0 and never end the
    // loop on a full table. The lowest free number wins, so a deleted atom's number can be given
    // out again.
    for (uint32_t atom = kFirstStringAtom; atom <= 0xFFFF; ++atom) {
        if (t.byAtom.count(static_cast<uint16_t>(atom))) continue;
        t.byAtom[static_cast<uint16_t>(atom)] = AtomTable::Entry{std::u16string(text), 1};
        t.byFolded[folded] = static_cast<uint16_t>(atom);
        return static_cast<uint16_t>(atom);
    }
    return 0;
}

uint16_t GlobalFindAtom(std::u16string_view text) {
    if (text.empty() || text.size() > kMaxAtomLength) return 0;
    AtomTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.byFolded.find(FoldCase(text));
    return it == t.byFolded.end() ? 0 : it->second;
}

uint16_t GlobalDeleteAtom(uint16_t atom) {
    AtomTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.byAtom.find(atom);
    if (it == t.byAtom.end()) return atom;
    if (--it->second.references == 0) {
        // The folded key is rebuilt from the entry's text, so this has to happen before the entry
        // itself is erased.
        t.byFolded.erase(FoldCase(it->second.text));
        t.byAtom.erase(it);
    }
    return 0;
}

bool GlobalGetAtomName(uint16_t atom, std::u16string& text) {
    AtomTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    const auto it = t.byAtom.find(atom);
    if (it == t.byAtom.end()) return false;
    text = it->second.text;
    return true;
}

}  // namespace plat
