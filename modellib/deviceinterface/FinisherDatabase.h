#pragma once
// The finisher database: for each kind of output delivery unit (finisher,
// stacker, mailbox, catch tray) and each kind of hole-punch unit a device
// can report as installed, the finishing operations it can perform.
//
// Built once from a finisher document: the product's "FDB" file when the
// product data names one, otherwise the document built into this library
// (resource "XMLFILE" 100). The document element is "finisher-capabilities";
// its children "installable-output-delivery-unit-actual" and
// "installable-hole-punch-unit-actual" each hold a "name" (a value name of
// that feature), "finishings" with "value" children (value names of
// finishings: the decimal finishing codes) and, for output units, an
// optional empty "finishing-template" (the unit takes custom finishing).
//
// A unit named twice keeps its first entry. A unit or finishing name the
// vocabulary does not hold is skipped (no caller can ask for it). A
// document that does not parse leaves the entries made so far.
//
// THREADING: filled once, then only read.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"

class ByteBuffer;
class ProductData;
class XmlDomElement;

// One output delivery unit of the database.
class FinisherDBEntry {
public:
    explicit FinisherDBEntry(DataModelIds::tagValueEnum finisher) : m_eFinisher(finisher) {}
    virtual ~FinisherDBEntry() = default;
    FinisherDBEntry(const FinisherDBEntry&) = default;
    FinisherDBEntry& operator=(const FinisherDBEntry&) = default;

    // Appends the value (repeats kept) and sets the support flags it stands for.
    void addFinishingValue(DataModelIds::tagValueEnum value);
    bool doesSupportValue(DataModelIds::tagValueEnum value) const;
    // Appends, in list order, every stored value that is a stapling value
    // (the vector is not cleared first).
    void getSupportedStaplingValues(std::vector<DataModelIds::tagValueEnum>& values) const;
    // 20-23, 28-35, 40-47 and 2000: also the centre staples 32-35, which
    // do not count for doesSupportStaple.
    static bool isStaplingValue(DataModelIds::tagValueEnum value);

    DataModelIds::tagValueEnum getFinisher() const noexcept { return m_eFinisher; }
    const std::vector<DataModelIds::tagValueEnum>& getFinishingValues() const noexcept { return m_vValues; }

    enum SupportFlag : int {
        eStaple = 0,         // 20-23, 28-31, 40-47, 2000
        e1Staple,            // 20-23
        e2Staple,            // 28-31
        e4Staple,            // 40-43
        eCenterStaple,       // 32-35
        eMultipleStaple,     // 44-47
        ePunch,              // 90-92, 5
        eCoilPunch,          // 254-257
        eFold,               // 1000, 1001, 1003, 1004, 1005, 1012
        eBooklet,            // 110, 111
        eBookletMaker,       // 13
        eBind,               // 50, 52
        eZFold,              // 1008, 1011
        eCustomFinishing,    // only setSupportForCustomFinishing
        eSupportFlagCount
    };
    bool getSupportFlag(SupportFlag flag) const noexcept { return m_bFlags[flag]; }

    bool doesSupportStaple() const noexcept { return m_bFlags[eStaple]; }
    bool doesSupport1Staple() const noexcept { return m_bFlags[e1Staple]; }
    bool doesSupport2Staple() const noexcept { return m_bFlags[e2Staple]; }
    bool doesSupport4Staple() const noexcept { return m_bFlags[e4Staple]; }
    bool doesSupportCenterStaple() const noexcept { return m_bFlags[eCenterStaple]; }
    bool doesSupportMultipleStaple() const noexcept { return m_bFlags[eMultipleStaple]; }
    bool doesSupportPunch() const noexcept { return m_bFlags[ePunch]; }
    bool doesSupportCoilPunch() const noexcept { return m_bFlags[eCoilPunch]; }
    bool doesSupportFold() const noexcept { return m_bFlags[eFold]; }
    bool doesSupportBooklet() const noexcept { return m_bFlags[eBooklet]; }
    bool doesSupportBookletMaker() const noexcept { return m_bFlags[eBookletMaker]; }
    bool doesSupportBind() const noexcept { return m_bFlags[eBind]; }
    bool doesSupportZFold() const noexcept { return m_bFlags[eZFold]; }
    bool doesSupportCustomFinishing() const noexcept { return m_bFlags[eCustomFinishing]; }
    void setSupportForCustomFinishing(bool support = true) noexcept { m_bFlags[eCustomFinishing] = support; }

private:
    std::vector<DataModelIds::tagValueEnum> m_vValues;
    DataModelIds::tagValueEnum m_eFinisher;
    bool m_bFlags[eSupportFlagCount] = {};
};

// One hole-punch unit of the database.
class FinisherDBPunchEntry {
public:
    explicit FinisherDBPunchEntry(DataModelIds::tagValueEnum punchUnit) : m_ePunchUnit(punchUnit) {}
    virtual ~FinisherDBPunchEntry() = default;
    FinisherDBPunchEntry(const FinisherDBPunchEntry&) = default;
    FinisherDBPunchEntry& operator=(const FinisherDBPunchEntry&) = default;

    void addFinishingValue(DataModelIds::tagValueEnum value) { m_vValues.push_back(value); }
    bool doesSupportValue(DataModelIds::tagValueEnum value) const;
    // The unit punches at all (it lists a finishing value).
    bool doesSupportPunch() const noexcept { return !m_vValues.empty(); }
    // It offers the plain punch (finishing 5).
    bool doesSupportPunchOn() const;

    DataModelIds::tagValueEnum getPunchUnit() const noexcept { return m_ePunchUnit; }
    const std::vector<DataModelIds::tagValueEnum>& getFinishingValues() const noexcept { return m_vValues; }

private:
    DataModelIds::tagValueEnum m_ePunchUnit;
    std::vector<DataModelIds::tagValueEnum> m_vValues;
};

class FinisherDatabase {
public:
    FinisherDatabase() = default;
    virtual ~FinisherDatabase() = default;
    FinisherDatabase(const FinisherDatabase&) = delete;
    FinisherDatabase& operator=(const FinisherDatabase&) = delete;

    // Builds from the product's finisher file, else from the built-in
    // document (also without product data); whether a document was parsed.
    // A product file that does not parse gives false, with no fallback.
    bool initialize(ProductData* productData);

    // The entry of an output delivery unit / a hole-punch unit, or null.
    const FinisherDBEntry* getFinisher(DataModelIds::tagValueEnum unit) const;
    const FinisherDBPunchEntry* getPuncher(DataModelIds::tagValueEnum unit) const;

    size_t getFinisherCount() const noexcept { return m_finishers.size(); }
    size_t getPuncherCount() const noexcept { return m_punchers.size(); }

    // Parses the document and adds its units; false when it does not parse
    // or has no document element.
    bool ParseandBuildFinisherDBEntries(const ByteBuffer& document);
    bool ParseandBuildFinisherDBEntries(const void* bytes, size_t length);
    void buildFinisherDBEntries(const XmlDomElement& documentElement);

    // The built-in finisher document (UTF-8, NUL-terminated).
    static const char* GetBuiltInDocument() noexcept;

private:
    std::map<DataModelIds::tagValueEnum, std::unique_ptr<FinisherDBEntry>> m_finishers;
    std::map<DataModelIds::tagValueEnum, std::unique_ptr<FinisherDBPunchEntry>> m_punchers;
};
