// libFuzzer target for the keywords and values an application hands the
// driver settings object: the first byte picks the operations, the rest is
// a keyword and a value (UTF-16LE code units, split at the first unit
// 0xFFFF), run through get, set, unspecify, the support test and the value
// listing on a small built model (option, string and installable-option
// features, the stapling and accounting helpers' features).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductStringLoader.h"
#include "complugins/settingshelper/tests/HandlerTestAccess.h"


namespace {

// Builds one small settings model on the first run and drives a settings helper bound to it with a
// keyword and value cut from each input. The bits of the first byte choose the calls, which run in
// a fixed order, lowest bit first. Model and helper stay for the whole process, so what one input
// sets can still be there for the next. Return values are ignored: a call may refuse its keyword,
// and only a crash, a sanitizer report or an escaping exception ends the run.
FeatureIdWithContext Key(const char16_t* text) {
    FeatureIdWithContext key;
    AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(CKString(text), key);
    return key;
}
ValueId V(int32_t v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

class Device : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            {FeatureId(CKString(u"kdrv-ui-finshing-1-staple")), FeatureId(CKString(u"job-sheets")),
             FeatureId(CKString(u"kdrv-job-type")), FeatureId(CKString(u"installable-options-actual-col"))},
            true);
        caps.AddOptionsCapability(Key(u"kdrv-ui-finshing-1-staple"), {V(8023), V(8024)}, false);
        caps.AddOptionsCapability(Key(u"job-sheets"), {V(9587), V(9585)}, false);
        caps.AddOptionsCapability(Key(u"kdrv-job-type"), {V(7890), V(7891)}, true);
        // This feature sits below another one, so it is listed under its parent's path, and its
        // options below are keyed by parent and child joined with a slash.
        caps.AddListOfFeaturesSupportedCapability(Key(u"installable-options-actual-col"),
                                                  FeatureId(CKString(u"kdrv-dev-job-accounting-system-selection")),
                                                  true);
        caps.AddOptionsCapability(Key(u"installable-options-actual-col/kdrv-dev-job-accounting-system-selection"),
                                  {V(7620), V(7624), V(7626)}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

// Members are built in the order they are declared: the loader must come before the manager, whose
// constructor takes it. The helper is bound only once the manager has been filled from the device.
struct Fixture {
    Fixture()
        : manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false),
          helper(CreateKovraPrintDriverApiHandler()) {
        std::vector<DataSource*> sources{&device};
        manager.PopulateFromSourceData(sources, false);
        KovraPrintDriverApiHandlerTestAccess::Bind(*helper, manager.GetFeatureServices());
    }
    Device device;
    ProductStringLoader loader;
    DataModelManager manager;
    IKovraDriverSettingsHelper* helper;  // lives as long as the process
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Held by a pointer that is never deleted, so no destructor of the model runs at process exit.
    static Fixture* fixture = new Fixture;
    if (size == 0)
        return 0;
    const uint8_t ops = data[0];
    std::u16string keyword, value;
    bool inValue = false;
    // Units are read low byte first, so the bytes 41 00 give 0x0041. An odd last byte is dropped:
    // with size 6 the units start at 1 and 3, and byte 5 is left out.
    for (size_t i = 1; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        // Only the first 0xFFFF separates; a later one becomes part of the value. Without a
        // separator the value stays empty.
        if (unit == 0xFFFF && !inValue)
            inValue = true;
        else
            (inValue ? value : keyword).push_back(unit);
    }
    IKovraDriverSettingsHelper& h = *fixture->helper;
    const char16_t* text = nullptr;
    bool flag = false, specified = false;
    int32_t low = 0, high = 0, count = 0;
    KovraStringArray array = nullptr;
    if (ops & 1)
        h.GetStringOrKeywordValue(keyword.c_str(), &text, &specified);
    // Both texts go in as bare pointers without a length, so a 0 unit inside the input can end
    // them early.
    if (ops & 2)
        h.SetStringOrKeywordValue(keyword.c_str(), value.c_str());
    if (ops & 4)
        h.UnspecifyAttribute(keyword.c_str());
    if (ops & 8)
        h.IsFeatureSupported(keyword.c_str(), &flag);
    if (ops & 16)
        h.GetSupportedKeywordValues(keyword.c_str(), &array, &count);
    if (ops & 32)
        h.GetSupportedIntValues(keyword.c_str(), &low, &high);
    // The number comes from the value's length in units, not its text: an empty value gives -2 and
    // five units give 3, so negative numbers, zero and small positive ones are all reached.
    if (ops & 64)
        h.SetIntValue(keyword.c_str(), static_cast<int32_t>(value.size()) - 2);
    if (ops & 128)
        h.GetBooleanValue(keyword.c_str(), &flag, &specified);
    return 0;
}
