#pragma once
// CbrServices: the entry point of the context-based restrictions. It reads
// the device's restrictions response (CbrTranslator) into a settings
// instance of its own (SETTINGS_CBRS), builds the list of restrictions
// (CbrList), turns every active restriction into constraint rules
// (CbrConstraintServices) and explains restrictions to the user: a report
// of all restrictions for the user interface and, as the constraint
// engine's message generator, the message for a value a restriction
// disabled.
//
// When rules take effect: the constraint engine takes definitions only
// while the model integrates its source data and ignores those offered
// after it has initialised. A response must therefore be imported during
// integration (SourceDataIntegratorInterfaces::ImportCBRs, called by a data
// source from IntegrateSourceData). A later import still replaces the
// restrictions settings, the list and so the report and the messages, but
// its rules are ignored by the engine: it adds no rule. The definitions of
// earlier imports stay with the engine and keep their restrictions alive.
//
// The restrictions are advisory: a client can clear the
// "kdrv-cbr-*-restricted" flags, the application is only the calling
// executable's name and the user name is never checked against the user.
// The device enforces them; nothing here is access control.
//
// A response that fails to parse is kept as far as it was read: the
// restrictions read before the fault still apply (the cautious side), and
// the failure is reported to the debug facility's data-model category.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/cbrs/CbrDescriptions.h"
#include "modellib/datamodel/cbrs/CbrList.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Observer.h"
#include "toolbox/core/UtcTime.h"

class CbrConstraintServices;
class CbrDataSource;
class CbrTranslator;
class DataModelObserverInterfaces;
class EventObserverManager;
class FeaturePolicies;
class IAttributeFilterCreator;
class IConstraintsIntegratorMkII;
class ProductStringLoader;
class TranslatorUpgradeServices;

class CbrServices : public IConstraintMsgGenerator, public IObserver {
public:
    static constexpr int32_t kMessageType = 0;
    // The most restrictions one response may hold; a response with more is
    // refused as a whole (LastImportFailed, parse code 2) and makes no rule.
    static constexpr size_t kMaximumRestrictions = 2000;
    static constexpr uint16_t kParseCodeTooManyRestrictions = 2;

    CbrServices(CbrDataSource& dataSource, IConstraintsIntegratorMkII& integrator, EventObserverManager& events,
                IAttributeFilterCreator& filterCreator, const FeaturePolicies& featurePolicies,
                DataModelObserverInterfaces& observerInterfaces, TranslatorUpgradeServices& upgradeServices,
                ProductStringLoader& strings);
    ~CbrServices() override;
    CbrServices(const CbrServices&) = delete;
    CbrServices& operator=(const CbrServices&) = delete;

    // Reads the response, replaces the restrictions and adds their rules
    // (see above for when the engine takes them). A response that fails to
    // parse keeps what was read; other failures propagate.
    void ImportCbrXmlData(const ByteBuffer& response);
    // Whether the last import failed to parse (what it read still applies).
    bool LastImportFailed() const noexcept { return m_bLastImportFailed; }
    // Its parse code (KpifParseException), 0 when it did not fail.
    uint16_t GetLastImportParseCode() const noexcept { return m_uLastParseCode; }
    // The restrictions a refused response held when it held more than the
    // most allowed (parse code 2 is also a parser's own code); 0 otherwise.
    size_t GetLastRefusedRestrictionCount() const noexcept { return m_nLastRefusedRestrictions; }

    // The restrictions translator over the given settings.
    std::unique_ptr<CbrTranslator> CreateCbrTranslator(Settings& settings);
    CbrConstraintServices& GetCbrConstraintServices();
    const CbrList& GetCbrList() const noexcept { return *m_pList; }
    Settings& GetCbrSettings() noexcept { return m_oSettings; }
    // Rules added by the imports so far (the engine may have ignored some).
    int32_t GetNumberOfDefinitionsOffered() const noexcept { return m_iDefinitionsOffered; }

    // The device clock's offset used by the last import (0 until a response
    // carried its creation time).
    int32_t GetDeviceClockOffset() const noexcept { return m_iLastOffset; }
    static int32_t GetRoundedDeviceTimeDelta(int32_t seconds) noexcept
    {
        return CbrDescriptions::GetRoundedDeviceTimeDelta(seconds);
    }
    // The local time against which imports test the time windows (the time
    // the object was made, unless changed).
    const struct tm& GetCurrentTime() const noexcept { return m_oConstructionTime; }
    void SetCurrentTime(const struct tm& now) noexcept { m_oConstructionTime = now; }

    // The texts.
    CKString GetRestrictedValuesDescription(const CbrDescriptions::InstanceList& list) const;
    CKString GetApplicationContextDescription(const CbrDescriptions::InstanceList& list) const;
    CKString GetDateTimeContextDescription(const CbrDescriptions::InstanceList& list) const;
    CKString GetCbrDescriptionForSingleFeature(const CbrDescriptions::InstanceList& list, bool testActivity) const;
    // One (feature text, description) pair per group of features with the
    // same display text.
    void GetCbrReportForUi(std::vector<std::pair<CKString, CKString>>& out) const;

    // IConstraintMsgGenerator: the message for the restrictions that
    // disabled a value (requests of other kinds are ignored).
    CKString GenerateMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>& requests) override;
    bool IsEqual(const IConstraintMsgGenerator& other) const override;
    bool LessThan(const IConstraintMsgGenerator& other) const override;
    int32_t GetMessageType() const noexcept { return kMessageType; }

    // IObserver: the creation time of an imported response.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"CbrServices"); }

private:
    Settings CreateCbrSpecificSettings();

    CbrDataSource& m_rDataSource;
    IConstraintsIntegratorMkII& m_rIntegrator;
    std::unique_ptr<CbrConstraintServices> m_pConstraintServices;
    EventObserverManager& m_rEvents;
    IAttributeFilterCreator& m_rFilterCreator;
    DataModelObserverInterfaces& m_rObserverInterfaces;
    const FeaturePolicies& m_rFeaturePolicies;
    TranslatorUpgradeServices& m_rUpgradeServices;
    ProductStringLoader& m_rStrings;
    FeatureChangeObserverManager m_oObserverManager;
    struct tm m_oConstructionTime;
    UtcTime m_oDeviceTime;
    bool m_bHasDeviceTime = false;
    int32_t m_iLastOffset = 0;
    bool m_bLastImportFailed = false;
    uint16_t m_uLastParseCode = 0;
    size_t m_nLastRefusedRestrictions = 0;
    int32_t m_iDefinitionsOffered = 0;
    Settings m_oSettings;
    std::shared_ptr<CbrList> m_pList;
};
