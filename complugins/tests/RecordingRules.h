/*
 * Sits between feature integration code and a live data model. Code that is handed this object
 * reaches the model's own capabilities, default settings, condition handlers and translators, so
 * what it changes there changes the real model; its constraints go to a recorder held by value
 * instead. The two document imports do nothing, so a document contributes neither rules nor
 * settings. Integrate a feature first, then read the recorder.
 */
#pragma once
// A data model's own integration interfaces with the rules recorded
// (RuleSets::RecordingIntegrator) instead of handed to its engine: a
// feature integrated through it shows every rule it makes, in order.

#include <memory>
#include <vector>

#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"

namespace complugintest {

// Keeps only a reference to the model, so the model has to outlive this object.
class RecordingRules : public SourceDataIntegratorInterfaces {
public:
    explicit RecordingRules(DataModelManager& model) : m_model(model) {}
    // Public because the test reads it after integration. Nothing here empties it, so two features
    // integrated through one object share one recording.
    RuleSets::RecordingIntegrator recorder;
    void ImportKsdfDocument(const ByteBuffer&, const std::vector<CKString>&, const ValueId&,
                            AttributeTranslator::SourceOfTranslatorDataEnum,
                            AttributeTranslator::ImportListOfValuesActionEnum) override {}
    void ImportXmlConstraints(const ByteBuffer&, const CKString&) override {}
    ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override { return m_model.GetCapabilitiesIntegrator(); }
    // The one getter that departs from the model: each call returns the same recorder, so rules
    // made through separate calls stay in one sequence.
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return recorder; }
    ListOfFeaturesRef GetDefaultSettings() override { return m_model.GetDefaultSettings(); }
    ListOfFeaturesRef GetSupplementalDefaultSettings() override { return m_model.GetSupplementalDefaultSettings(); }
    IDefaultSettings& GetAdvancedDefaultSettingsInterface() override {
        return m_model.GetAdvancedDefaultSettingsInterface();
    }
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandler() override {
        return m_model.GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandler() override {
        return m_model.GetMediaSizeTypeConditionHandler();
    }
    TrayMediaTypeHandler& GetTrayMediaTypeHandler() override { return m_model.GetTrayMediaTypeHandler(); }
    // Answers from the model's plain getter, so both names ask the model for the same thing.
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandlerRef() override {
        return m_model.GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandlerRef() override {
        return m_model.GetMediaSizeTypeConditionHandler();
    }
    UpgradeServices& GetUpgradeServices() override { return m_model.GetUpgradeServices(); }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        DataModelIds::FeaturesParticipatingInFormatEnum format) override {
        return m_model.GetAttributeBytesListTranslatorForCapabilities(format);
    }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        DataModelIds::FeaturesParticipatingInFormatEnum format) override {
        return m_model.GetAttributeBytesListTranslatorForActiveDefaults(format);
    }
    std::unique_ptr<KcapTranslator> GetKcapTranslator(KcapContentsOfInterestEnum contents) override {
        return m_model.GetKcapTranslator(contents);
    }

private:
    DataModelManager& m_model;
};


}  // namespace complugintest
