#pragma once
// Named papers (paper stocks): named bundles of media attributes that a user
// picks by name. The printer's papers and the user's own papers live in the
// current settings as list-valued features whose entries are media
// collections:
//
//     printer papers  media-col-database / entry n
//     user papers     kdrv-user-paper-col / media-col-database / entry n
//
// NamedPaperItem mirrors one entry; the settings are the truth, addressed by
// entry index, and an object always names its own entry (the list renumbers
// its objects after every deletion).
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class FeatureServices;
class Settings;

class NamedPaperItem {
public:
    // The entry of index n of the printer or user list.
    NamedPaperItem(Settings& settings, const FeatureIdWithContext& entry);
    NamedPaperItem(Settings& settings, uint32_t index, bool userList);
    // Same settings, context, name and temporary state; not used in the
    // job; no record of unsupported features.
    NamedPaperItem(const NamedPaperItem& other);
    virtual ~NamedPaperItem() = default;

    // "Name: %s, FeatureIdWithContext: %s, %s%s%s".
    virtual CKString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool) const {}

    // A new paper appended to the user list, holding only its name.
    static SharedPtr<NamedPaperItem> CreateNewItem(Settings& settings, const ValueId& name);
    // A new user paper with the source's settings and another name.
    static SharedPtr<NamedPaperItem> CreateCopyButWithDifferentName(const NamedPaperItem& source, const ValueId& name);

    // The list context of the printer list or the user list.
    static FeatureIdWithContext GetListContext(bool userList);

    const ValueId& GetName() const noexcept { return m_oName; }
    const FeatureIdWithContext& GetFeatureIdWithContext() const noexcept { return m_oContext; }
    // Changes only the object.
    void SetFeatureIdWithContext(const FeatureIdWithContext& context) { m_oContext = context; }
    Settings& GetSettings() const noexcept { return *m_pSettings; }
    bool IsTemporary() const noexcept { return m_bTemporary; }
    void SetIsTemporary(bool temporary) noexcept { m_bTemporary = temporary; }
    bool IsUsedInJob() const noexcept { return m_bUsedInJob; }
    void SetIsUsedInJob(bool used) noexcept { m_bUsedInJob = used; }

    // The object and entry / media-col / media-key take the name.
    void SetNameInSettings(const ValueId& name);
    // The paper holds nothing but its name.
    bool IsNameOnly() const;

    void IdentifyFeatureAsUnsupported(const FeatureId& feature);
    void IdentifyFeatureAsHavingAnUnsupportedValue(const FeatureId& feature);
    // Null when nothing was ever recorded.
    const std::vector<FeatureId>* GetUnsupportedFeatures() const noexcept { return m_pUnsupported.get(); }
    const std::vector<FeatureId>* GetFeaturesWithUnsupportedValues() const noexcept
    {
        return m_pUnsupportedValues.get();
    }
    bool ContainsUnsupportedFeatures() const noexcept { return m_pUnsupported && !m_pUnsupported->empty(); }
    bool ContainsUnsupportedValues() const noexcept { return m_pUnsupportedValues && !m_pUnsupportedValues->empty(); }
    // Forgets what an earlier check recorded.
    void ValidateAgainstCurrentDevice(FeatureServices& services);

    // Takes the source's settings object (the stores are not copied),
    // context and name.
    NamedPaperItem& operator=(const NamedPaperItem& other);
    // By the names' display strings, without regard to case.
    bool operator==(const NamedPaperItem& other) const;
    bool operator<(const NamedPaperItem& other) const;

private:
    NamedPaperItem(Settings& settings, const ValueId& name, bool userList);
    NamedPaperItem(const NamedPaperItem& source, const ValueId& name);
    void ReinitializeFromSettings();
    FeatureIdWithContext Member(std::initializer_list<DataModelIds::tagFeatureEnum> path) const;

    Settings* m_pSettings;
    FeatureIdWithContext m_oContext;
    ValueId m_oName;
    bool m_bTemporary = false;
    bool m_bUsedInJob = false;
    std::unique_ptr<std::vector<FeatureId>> m_pUnsupported;
    std::unique_ptr<std::vector<FeatureId>> m_pUnsupportedValues;
};
