#pragma once
// XmlReadRecipe: the shape of a loaded constraint document as a walk of
// it found, kept with the document (XmlDocumentCache) for every later read
// of it in the process, on any thread.
//
// A walk that went through the whole document without a fault and met
// only relationships of the plain shape (one "if", one "then", at most one
// "relationship-options", besides the children the walk passes over; no
// "always", no UI-state restriction) leaves, per relationship in order,
// the places of the relationship and of those children in the document's
// record, its type's kind and whether it is a removal. A later read of the
// same record under the same size, depth and relationship limits goes
// straight to those nodes: it reads the same lists and options in the same
// order as the walk, skips and reports as the walk does and makes the same
// rules, without walking and checking the document's shape again. What
// depends on the thread's vocabulary, the registry switch or the value
// budget is all in the lists, which every read reads.
//
// IMMUTABILITY: a recipe is plain data (node places and kinds, no counted
// pointer, nothing of a thread or a model) and never changes once kept;
// the holder's list of recipes is guarded by its own lock. The record a
// recipe names nodes of is its holder's document's, which is never changed
// and lives as long as the holder.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "modellib/constraintengine/xml/XmlConstraintParser.h"

struct XmlReadRecipe {
    struct Rule {
        uint32_t relationship = 0;  // the relationship's node in the record
        uint32_t trigger = 0;       // its "if" list
        uint32_t target = 0;        // its "then" list
        uint32_t options = UINT32_MAX;  // its "relationship-options" (UINT32_MAX: none)
        uint8_t kind = 0;           // XmlConstraintParser's kind of its relationship-type
        bool removal = false;
    };
    // The limits of the walk that found it.
    XmlConstraintLimits limits;
    std::vector<Rule> rules;
};

// The recipes of one loaded document (at most kMaximumRecipes, the oldest
// goes).
class XmlReadRecipes {
public:
    static constexpr size_t kMaximumRecipes = 4;

    template <class Matches>
    std::shared_ptr<const XmlReadRecipe> Find(Matches&& matches) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::shared_ptr<const XmlReadRecipe>& recipe : m_recipes)
            if (matches(*recipe))
                return recipe;
        return nullptr;
    }
    void Keep(std::shared_ptr<const XmlReadRecipe> recipe)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recipes.size() >= kMaximumRecipes)
            m_recipes.erase(m_recipes.begin());
        m_recipes.push_back(std::move(recipe));
    }
    size_t Size() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_recipes.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const XmlReadRecipe>> m_recipes;
};
