/*
 * Keeps composed rule definitions by the address of their table row and hands them out again once
 * the row's number, texts and surroundings prove unchanged. Keep stores the row's texts in one
 * shared character buffer and its readings beside the pattern; Find goes from the address to the
 * entry and tests each of these before returning the pattern. Entries and conditions are found
 * through the same open-addressing helpers, which rely on entries being appended and never removed
 * singly. Texts lying in the library's read-only image are matched by pointer alone, others by
 * their bytes.
 */
#include "modellib/deviceinterface/rules/framework/RulePatternCache.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "modellib/deviceinterface/rules/framework/RuleFrame.h"

namespace RuleSets {

namespace {

// The row's texts as kept: method, When, Then, options.
void TextsOf(const RuleTable& table, const RuleRow& row, const char* (&texts)[4]) noexcept
{
    // Keep and Find both go by this order: the kept run, the lengths and the places are all
    // indexed by it, so a change here changes what each index means.
    texts[0] = table.method;
    texts[1] = row.when;
    texts[2] = row.then;
    texts[3] = row.options;
}

// The read-only load segments of this library (its code and constant
// data, string literals among them), found once: bytes there never change,
// and the library stays loaded while its own code runs.
struct FixedImage {
    // Read-only segments past this number are not recorded; texts in them are then compared by
    // bytes, which is slower but gives the same answer.
    static constexpr size_t kMaximumSegments = 8;
    uintptr_t begin[kMaximumSegments] = {};
    uintptr_t end[kMaximumSegments] = {};
    size_t count = 0;
};

// Only the address matters: the loaded object whose segments contain it is the one this code was
// linked into.
const char kImageAnchor[] = "rule patterns";

const FixedImage& ThisLibrarysFixedImage()
{
    // The static is initialised once even when several threads arrive together, and is only read
    // afterwards. If no object matches, the count stays 0 and every text is compared by its bytes.
    static const FixedImage image = [] {
        FixedImage found;
        dl_iterate_phdr(
            [](dl_phdr_info* object, size_t, void* data) -> int {
                FixedImage& into = *static_cast<FixedImage*>(data);
                const uintptr_t anchor = reinterpret_cast<uintptr_t>(kImageAnchor);
                bool ours = false;
                for (size_t i = 0; i < object->dlpi_phnum && !ours; ++i) {
                    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                    const uintptr_t begin = object->dlpi_addr + segment.p_vaddr;
                    // Any load segment counts here, writable or not, because this step only
                    // identifies the object; the choice of segments comes in the second loop.
                    ours = segment.p_type == PT_LOAD && anchor >= begin && anchor < begin + segment.p_memsz;
                }
                if (!ours)
                    return 0;
                for (size_t i = 0; i < object->dlpi_phnum && into.count < FixedImage::kMaximumSegments; ++i) {
                    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                    // Bytes in a writable segment can change under an unchanged pointer, so
                    // pointer equality would prove nothing about them.
                    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0)
                        continue;
                    into.begin[into.count] = object->dlpi_addr + segment.p_vaddr;
                    into.end[into.count] = into.begin[into.count] + segment.p_memsz;
                    ++into.count;
                }
                // A nonzero result ends dl_iterate_phdr; returning 0 for the other objects lets it
                // go on to the next one.
                return 1;
            },
            &found);
        return found;
    }();
    return image;
}

// Whether the `length` bytes at `text` and the NUL after them lie in this
// library's read-only image.
bool InFixedImage(const char* text, size_t length) noexcept
{
    const FixedImage& image = ThisLibrarysFixedImage();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(text);
    for (size_t i = 0; i < image.count; ++i) {
        // The strict comparison makes room for the NUL: with 5 bytes left in the segment a text of
        // length 4 passes and one of length 5 does not. Testing begin against the end first keeps
        // the unsigned subtraction from wrapping.
        if (begin >= image.begin[i] && begin < image.end[i] && image.end[i] - begin > length)
            return true;
    }
    return false;
}

// The first slot of an address among `mask + 1` slots.
size_t SlotOf(const void* key, size_t mask) noexcept
{
    // The shift drops the low three bits, which are equal for objects aligned to 8 bytes. The slot
    // is taken from the product's upper half, where the multiplication has mixed in the lower bits
    // of the address. The mask must be a power of two less one.
    const uint64_t hash = (reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(hash >> 32) & mask;
}

// The place of the entry of `key` in `entries` by their index `slots` (each
// slot a place plus one, 0 for free); `entries.size()` when none.
template <class Entries, class KeyOf>
size_t PlaceOf(const std::vector<uint32_t>& slots, const Entries& entries, const void* key, KeyOf keyOf) noexcept
{
    if (slots.empty())
        return entries.size();
    const size_t mask = slots.size() - 1;
    // Linear probing, wrapping at the end. It stops because IndexLast leaves free slots, and a
    // free slot proves absence because no entry is ever taken out of a chain on its own.
    for (size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
        const uint32_t place = slots[slot];
        if (place == 0)
            return entries.size();
        if (keyOf(entries[place - 1]) == key)
            return place - 1;
    }
}

// Enters the last of `entries` (just added) in the index, which grows to
// keep at least half its slots free.
template <class Entries, class KeyOf>
void IndexLast(std::vector<uint32_t>& slots, const Entries& entries, KeyOf keyOf)
{
    // Takes the first free slot without looking for an equal key, so the caller must have made
    // sure that the key has no entry yet.
    auto place = [&](std::vector<uint32_t>& into, size_t i) {
        const size_t mask = into.size() - 1;
        size_t slot = SlotOf(keyOf(entries[i]), mask);
        while (into[slot] != 0)
            slot = (slot + 1) & mask;
        into[slot] = static_cast<uint32_t>(i + 1);
    };
    // The first entry creates 1024 slots; the 513th, as 1026 exceeds 1024, moves everything to
    // 2048. Sizes thus stay powers of two, as the mask requires. The last entry is left out of the
    // move because it is placed below in either case.
    if (entries.size() * 2 > slots.size()) {
        // Twice the slots, the kept entries placed again.
        std::vector<uint32_t> grown(std::max<size_t>(slots.size() * 2, 1024), 0u);
        for (size_t i = 0; i + 1 < entries.size(); ++i)
            place(grown, i);
        slots.swap(grown);
    }
    place(slots, entries.size() - 1);
}

} // namespace

const RulePatternCache::Entry* RulePatternCache::EntryOf(const RuleRow* row) const noexcept
{
    const size_t place = PlaceOf(m_slots, m_entries, row, [](const Entry& entry) { return entry.row; });
    return place < m_entries.size() ? &m_entries[place] : nullptr;
}

RulePatternCache::Entry& RulePatternCache::AddEntry(const RuleRow* row)
{
    // Growing the vector may move all entries, so pointers and references to entries taken before
    // this call must not be used after it.
    m_entries.emplace_back().row = row;
    IndexLast(m_slots, m_entries, [](const Entry& entry) { return entry.row; });
    return m_entries.back();
}

std::vector<SharedPtr<ConstraintMkIIDefinition>>& RulePatternCache::BuilderPatterns(const void* key, size_t count)
{
    for (auto& builder : m_builderPatterns) {
        if (builder.first == key) {
            // The list grows but never shrinks: a builder asking for 3 places and later for 5
            // keeps its first three patterns and gets two null ones, and asking for 2 still
            // returns all of them. The reference holds until a new key is added or the cache is
            // cleared.
            if (builder.second.size() < count)
                builder.second.resize(count);
            return builder.second;
        }
    }
    return m_builderPatterns.emplace_back(key, std::vector<SharedPtr<ConstraintMkIIDefinition>>(count)).second;
}

RulePatternCache& RulePatternCache::ForThisThread()
{
    thread_local RulePatternCache cache;
    return cache;
}

const ConstraintMkIIDefinition* RulePatternCache::Find(const RuleTable& table, const RuleRow& row,
                                                       const NotationEnvironment& environment) const
{
    // A place past the end matches no entry, so this lookup goes through the index.
    size_t next = m_entries.size();
    return Find(table, row, environment, next);
}

const ConstraintMkIIDefinition* RulePatternCache::Find(const RuleTable& table, const RuleRow& row,
                                                       const NotationEnvironment& environment, size_t& next) const
{
    // Each row has one entry at most: the one at `next`, when it is the
    // row's, is the one the index finds.
    const Entry* found = next < m_entries.size() && m_entries[next].row == &row ? &m_entries[next] : EntryOf(&row);
    if (!found)
        return nullptr;
    // Moved on before the checks below, so a row whose pattern is refused still leaves the caller
    // in step: finding place 4 sets 5 either way. A row without an entry leaves it unchanged.
    next = static_cast<size_t>(found - m_entries.data()) + 1;
    const Entry& entry = *found;
    // The pattern is null when Keep ran out of text room for the row. The number is compared
    // separately because it is not part of the kept texts.
    if (!entry.pattern || entry.number != row.number)
        return nullptr;
    const char* texts[4];
    TextsOf(table, row, texts);
    // A null text cannot pass here, since Keep refuses null texts and so no kept place is null.
    const bool samePlaces = entry.fixedTexts && texts[0] == entry.places[0] && texts[1] == entry.places[1] &&
                            texts[2] == entry.places[2] && texts[3] == entry.places[3];
    const char* kept = m_texts.data() + entry.offset;
    for (size_t i = 0; i < 4 && !samePlaces; ++i) {
        // With "Off" kept, "Of" already differs at its NUL, so the character at `length` is never
        // read past the text's end; "Offs" agrees for three characters and fails on the fourth.
        const size_t length = entry.lengths[i];
        // The kept text holds no NUL: the row's text matches when it agrees
        // for `length` characters and ends there.
        if (texts[i] == nullptr || std::strncmp(kept, texts[i], length) != 0 || texts[i][length] != '\0')
            return nullptr;
        kept += length;
    }
    if (entry.namesContextSets && !environment.localContextSets.empty())
        return nullptr;
    // Each reading remembers where it last read alike, so rows sharing a
    // reading ask the thread's dictionaries once between their changes.
    if (entry.readsAbsentValues &&
        (!RuleText::ReadsAlikeHere(entry.readings[0]) || !RuleText::ReadsAlikeHere(entry.readings[1])))
        return nullptr;
    // The cache keeps ownership: the pointer lasts until the row is kept again or the cache is
    // cleared.
    return entry.pattern.get();
}

bool RulePatternCache::MayKeep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                               const RuleText& when, const RuleText& then) const
{
    if (!table.method || !row.when || !row.then || !row.options || !when.Shareable() || !then.Shareable())
        return false;
    if ((when.NamesContextSets() || then.NamesContextSets()) && !environment.localContextSets.empty())
        return false;
    // A full cache still accepts a row that has an entry, because that entry is refilled instead
    // of a new one being added.
    return m_entries.size() < kMaximumEntries || EntryOf(&row) != nullptr;
}

Condition RulePatternCache::PatternCondition(const RuleText& text, const NotationEnvironment& environment)
{
    // The address of a reading can serve as key because the kept condition holds the reading, so
    // no other reading can take that address meanwhile.
    auto readingOf = [](const KeptCondition& kept) { return kept.reading.get(); };
    const size_t place = PlaceOf(m_conditionSlots, m_conditions, text.Reading().get(), readingOf);
    if (place < m_conditions.size())
        return m_conditions[place].condition;
    // If this throws, nothing has been added yet. Once the limit is reached the condition is still
    // built and returned, just not kept.
    Condition condition = text.Build(environment);
    if (m_conditions.size() < kMaximumEntries) {
        m_conditions.push_back(KeptCondition{text.Reading(), condition});
        IndexLast(m_conditionSlots, m_conditions, readingOf);
    }
    return condition;
}

bool RulePatternCache::Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                            SharedPtr<ConstraintMkIIDefinition> pattern)
{
    // Must come before the RuleText constructions below, which need non-null strings and may throw
    // on a text that does not parse.
    if (!pattern || !table.method || !row.when || !row.then || !row.options)
        return false;
    return Keep(table, row, environment, RuleText(row.when), RuleText(row.then), std::move(pattern));
}

bool RulePatternCache::Keep(const RuleTable& table, const RuleRow& row, const NotationEnvironment& environment,
                            const RuleText& when, const RuleText& then, SharedPtr<ConstraintMkIIDefinition> pattern)
{
    if (!pattern || !table.method || !row.when || !row.then || !row.options)
        return false;
    if (!when.Shareable() || !then.Shareable())
        return false;
    const bool namesContextSets = when.NamesContextSets() || then.NamesContextSets();
    if (namesContextSets && !environment.localContextSets.empty())
        return false;
    Entry* kept = const_cast<Entry*>(EntryOf(&row));
    if (!kept && m_entries.size() >= kMaximumEntries)
        return false;
    const char* texts[4];
    TextsOf(table, row, texts);
    uint32_t lengths[4];
    size_t total = 0;
    for (size_t i = 0; i < 4; ++i) {
        lengths[i] = static_cast<uint32_t>(std::strlen(texts[i]));
        total += lengths[i];
    }
    size_t keptTotal = 0;
    // Measured by the lengths last kept: after a total of 40, one of 35 overwrites the run in
    // place, while 41 goes to the end of the buffer and the old run stays unused until Clear.
    for (size_t i = 0; kept && i < 4; ++i)
        keptTotal += kept->lengths[i];
    // Texts as long as the kept ones or shorter take their run again.
    const bool newRun = !kept || total > keptTotal;
    // Checked before an entry is added, so a refused new row leaves no half-filled entry behind.
    if (newRun && m_texts.size() + total > kMaximumTextBytes) {
        // The row's pattern (if any) no longer serves.
        if (kept)
            kept->pattern = SharedPtr<ConstraintMkIIDefinition>();
        return false;
    }
    Entry& entry = kept ? *kept : AddEntry(&row);
    if (newRun) {
        // An offset is stored, not a pointer, because the resize may move the whole buffer; the
        // run's address is taken only afterwards.
        entry.offset = m_texts.size();
        m_texts.resize(m_texts.size() + total);
    }
    char* run = m_texts.data() + entry.offset;
    for (size_t i = 0; i < 4; ++i) {
        std::memcpy(run, texts[i], lengths[i]);
        run += lengths[i];
    }
    std::copy(std::begin(lengths), std::end(lengths), std::begin(entry.lengths));
    // One text outside the read-only image is enough to clear the flag and make Find compare all
    // four by bytes.
    entry.fixedTexts = true;
    for (size_t i = 0; i < 4; ++i) {
        entry.places[i] = texts[i];
        entry.fixedTexts = entry.fixedTexts && InFixedImage(texts[i], lengths[i]);
    }
    entry.number = row.number;
    entry.namesContextSets = namesContextSets;
    // Lets Find skip asking the thread's dictionaries for rows whose readings took no absence as
    // an answer.
    entry.readsAbsentValues = !when.AbsentValues().empty() || !then.AbsentValues().empty();
    entry.readings[0] = when.Reading();
    entry.readings[1] = then.Reading();
    // Replaces the row's earlier pattern, if it had one, so pointers Find gave out for it must no
    // longer be in use.
    entry.pattern = std::move(pattern);
    return true;
}

} // namespace RuleSets
