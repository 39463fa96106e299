#pragma once
// SourceDataIntegratorInterfaces: what data sources use while they
// integrate their features, capabilities, defaults and constraints into a
// data model. The data-model manager implements it and hands it to every
// data source during population (DataSource::IntegrateSourceData and the
// upgrade-handling reference before it).
//
// The operations stand in the order of the interface. Those that hand out
// the capability-document translator and the media handler take their
// places (marked below) when those subsystems are built.
//
// THREADING: the thread that owns the data model.

#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"
#include "modellib/datamodel/translators/KcapTranslatorEnums.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"

class AttributeBytesListTranslator;
class ICapabilitiesIntegrator;
class KcapTranslator;
class IConstraintsIntegratorMkII;
class IDefaultSettings;
class MediaHandler;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class TrayMediaTypeHandler;
class SettingsInstanceId;
class SpecialPagesServices;
class UpgradeServices;

class SourceDataIntegratorInterfaces {
public:
    // 1.
    virtual ~SourceDataIntegratorInterfaces() = default;

    // 2. A device's attribute answer (a "GetPrinterElementsResponse"
    // document) read into the capabilities and the current settings by a
    // capability-document translator of the device's contents (EKCAP_KSDF,
    // the active defaults, not fully populated), inside one open
    // transaction. The requested attribute names and the operation name what
    // was asked (empty and VALUE_UNSPECIFIED for a plain query). Failures of
    // the translator propagate.
    virtual void ImportKsdfDocument(const ByteBuffer& document, const std::vector<CKString>& requestedAttributes,
                                    const ValueId& operation, AttributeTranslator::SourceOfTranslatorDataEnum source,
                                    AttributeTranslator::ImportListOfValuesActionEnum action) = 0;

    // 4. The device's context-based restrictions response: read into the
    // restrictions settings and turned into constraint rules
    // (CbrServices::ImportCbrXmlData). The constraint engine takes rules only
    // while the model integrates, so a data source calls this from its
    // IntegrateSourceData; an import after the engine has initialised
    // updates the restrictions and their report but adds no rule. A model
    // that has no restriction services answers ExceptionApplicationFailure.
    virtual void ImportCBRs(const ByteBuffer& response)
    {
        (void)response;
        KOVRA_THROW(ExceptionApplicationFailure, u"this data model has no context-based restriction services");
    }

    // 5. An XML constraint document, read by the constraint engine's reader
    // (the engine is created for it). The document's name (a file name)
    // goes into the definitions' origin texts and the import's failures;
    // empty gives the reader's own name.
    virtual void ImportXmlConstraints(const ByteBuffer& document, const CKString& documentName = CKString()) = 0;
    // 6. The capabilities manager.
    virtual ICapabilitiesIntegrator& GetCapabilitiesIntegrator() = 0;
    // 7. Creates the constraint engine on the first call; a data source
    // that never calls it leaves the model without one.
    virtual IConstraintsIntegratorMkII& GetConstraintsIntegrator() = 0;
    // 8, 9. The feature list of the root (feature 2) over the active and
    // over the supplemental default settings.
    virtual ListOfFeaturesRef GetDefaultSettings() = 0;
    virtual ListOfFeaturesRef GetSupplementalDefaultSettings() = 0;
    // 10.
    virtual IDefaultSettings& GetAdvancedDefaultSettingsInterface() = 0;

    // 11. The model's media handler (ExceptionApplicationFailure from an
    // integrator that has none).
    virtual MediaHandler& GetMediaHandler();

    // 12-14. The model's media-size-range, media-size-type and tray-type
    // registries (those of its handler controller), which the rule builders
    // hand to their size-range, size-type and tray-type conditions. Every
    // call returns the same object, which lives as long as the model; they
    // answer only once the model's handlers exist (from its population on).
    virtual MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandler() = 0;
    virtual MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandler() = 0;
    virtual TrayMediaTypeHandler& GetTrayMediaTypeHandler() = 0;

    // 15. The model's upgrade services.
    virtual UpgradeServices& GetUpgradeServices() = 0;
    // 16, 17. Translators over the capabilities (all contexts, inclusive)
    // and over the active default settings, for the format's features.
    virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        DataModelIds::FeaturesParticipatingInFormatEnum format) = 0;
    virtual std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        DataModelIds::FeaturesParticipatingInFormatEnum format) = 0;

    // 3. A capability-document translator of those contents over the
    // model's capabilities and settings (active defaults, no requested
    // attributes, no operation, full population on import); the caller owns it.
    virtual std::unique_ptr<KcapTranslator> GetKcapTranslator(KcapContentsOfInterestEnum contents) = 0;

    // 18. Temporary special-pages services over one settings instance, as
    // FeatureServices::GetTemporarySpecialPagesServicesForSpecificSettings
    // gives them (the caller's; null when the model has no such settings,
    // and from integrators that serve no special pages).
    virtual std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& instance);
    // 19: an empty operation.

    // 20, 21. The same handlers as 12 and 13.
    virtual MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandlerRef() = 0;
    virtual MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandlerRef() = 0;

protected:
    SourceDataIntegratorInterfaces() = default;
    SourceDataIntegratorInterfaces(const SourceDataIntegratorInterfaces&) = default;
    SourceDataIntegratorInterfaces& operator=(const SourceDataIntegratorInterfaces&) = default;
};
