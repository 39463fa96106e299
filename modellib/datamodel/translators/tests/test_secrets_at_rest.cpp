// Secrets at rest: saved settings hold the job's pass codes sealed under the
// user's key and read them back, the old plain form still reads, a sealed
// record of another key is skipped while the rest imports; the devmode and
// the printer-wide defaults keep them as set; dumps of settings and of
// records never show them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "toolbox/core/DataEncrypter.h"

using namespace settingstest;

namespace {

// Exports settings through AttributeBytesListTranslator and looks at the records, the stored bytes
// and the dumps that come out. The attribute filter given to the translator decides about sealing:
// the one from Saved() seals the pass codes, those from DevMode() and Defaults() do not.
// FillSecrets has to run before an export, and imports go into separate settings, so a value found
// there can only have come from the records. While a test runs, KOVRA_ROOT points to a temporary
// directory of its own.
const tagFeatureEnum kSealed[] = {FEATURE_JOB_ACCOUNTING_USER_PASSCODE, FEATURE_JOB_BILLING_PASSCODE,
                                  FEATURE_JOB_ORIGINATING_USER_PASSWORD};

// mkdtemp fills in the X characters of the string itself. A failure gives an empty string, which
// the destructor has to recognise before it removes anything.
std::string MakeRoot()
{
    std::string pattern = ::testing::TempDir() + "secrets-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

ByteBuffer Text(const char* text)
{
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
}

// Compares raw bytes, so zero bytes in the stored state do not end the search early as they would
// with C strings.
bool Contains(const ByteBuffer& haystack, const ByteBuffer& needle)
{
    return std::search(haystack.data(), haystack.data() + haystack.size(), needle.data(),
                       needle.data() + needle.size()) != haystack.data() + haystack.size();
}

class SecretsTest : public SettingsFixture {
protected:
    SecretsTest()
        : root(MakeRoot()), env("KOVRA_ROOT", root.c_str()),
          other(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies, nullptr,
                                false, IOECONTEXT_EXCLUSIVE, true, false, 0))
    {
    }
    ~SecretsTest() override
    {
        std::error_code ignored;
        // An empty root means that no directory was made, so nothing may be removed. The overload
        // with an error code is used because a failed removal must not throw out of a destructor.
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    std::unique_ptr<AttributeFilter> Saved()
    {
        return std::make_unique<SavedSettingsAttributeFilter>(&policies, DM_MODE_DOC_AND_DEVICE, IOECONTEXT_INCLUSIVE,
                                                              IOEFE_INCLUSIVE);
    }
    std::unique_ptr<AttributeFilter> DevMode()
    {
        return std::make_unique<DevModeAttributeFilter>(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }
    std::unique_ptr<AttributeFilter> Defaults()
    {
        return std::make_unique<DefaultSettingsAttributeFilter>(&policies, DM_MODE_DOC_AND_DEVICE,
                                                                IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }
    // Sides is set beside the three pass codes as an ordinary setting, to show that it passes
    // through wherever they are sealed, skipped or masked.
    void FillSecrets()
    {
        settings.SetBytesValue(Key({FEATURE_JOB_ACCOUNTING_USER_PASSCODE}), Text("acct-4711"));
        settings.SetBytesValue(Key({FEATURE_JOB_BILLING_PASSCODE}), Text("bill-0815"));
        settings.SetBytesValue(Key({FEATURE_JOB_ORIGINATING_USER_PASSWORD}), Text("pw-secret"));
        settings.SetOptionValue(Key({FEATURE_SIDES}), Value(FEATURE_SIDES, u"two-sided-long-edge"), true);
    }
    static ByteBuffer State(const AttributeBytesRawList& list)
    {
        ByteBuffer state;
        list.GetAttributeBytesRawListState(state);
        return state;
    }
    static const AttributeBytes* Find(const AttributeBytesList& list, int32_t feature)
    {
        // The loop has no step of its own because GetNextAttributeBytes moves the iterator on. The
        // result points into the list and is valid only as long as the list; null means there is
        // no such record.
        for (AttributeBytesListIterator it = list.GetIterator(); list.IsValid(it);) {
            const AttributeBytes& record = list.GetNextAttributeBytes(it);
            if (record.GetAttributeBytesId().IsEqual(AttributeBytesFeatureId(feature)))
                return &record;
        }
        return nullptr;
    }
    // The result of the read is ignored, so a feature without a value comes back as an empty
    // buffer. The tests for skipped secrets compare with that.
    ByteBuffer BytesOf(Settings& s, tagFeatureEnum feature)
    {
        ByteBuffer value;
        s.GetBytesValue(Key({feature}), value);
        return value;
    }

    // The order of these members matters: they are initialised as declared, and env takes its
    // value from root.
    std::string root;
    plat::ScopedEnvironmentVariable env;
    Settings other;
};

}  // namespace

TEST_F(SecretsTest, SavedSettingsHoldThePassCodesSealedAndReadThemBack)
{
    ASSERT_FALSE(root.empty());
    FillSecrets();
    AttributeBytesListTranslator out(Saved(), settings);
    EXPECT_TRUE(out.SealsSecrets());
    const AttributeBytesRawList saved = out.ExportSettings();
    // Zero means that each secret could be sealed. One that is left out would also be missing from
    // the state, and the search below could not tell the difference.
    EXPECT_EQ(out.GetLastExportSecretsLeftOut(), 0u);
    const ByteBuffer state = State(saved);
    // Searches the whole serialised state and not only the three records, so a plain copy anywhere
    // else in it would be found too.
    for (const char* plain : {"acct-4711", "bill-0815", "pw-secret"})
        EXPECT_FALSE(Contains(state, Text(plain))) << plain;
    for (tagFeatureEnum feature : kSealed) {
        const AttributeBytes* record = Find(saved, feature);
        ASSERT_NE(record, nullptr) << feature;
        const AttributeBytesValue& value = record->GetAttributeBytesValue();
        // Must stop the test on failure, since the cast in the next check is valid only for a list
        // value.
        ASSERT_TRUE(value.IsList());
        EXPECT_EQ(static_cast<const AttributeBytesListValue&>(value).GetKindOfList(),
                  AttributeBytesListTranslator::kKindOfListSealed);
        EXPECT_TRUE(value.IsSpecified());
    }

    // Through the stored bytes into fresh settings: the same values.
    AttributeBytesListTranslator in(Saved(), other);
    // The list is rebuilt from its bytes and not handed over as an object, so the seal has to
    // survive being stored.
    in.ImportSettings(AttributeBytesRawList(state), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                      AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(in.GetLastImportSecretsNotOpened(), 0u);
    EXPECT_EQ(BytesOf(other, FEATURE_JOB_ACCOUNTING_USER_PASSCODE), Text("acct-4711"));
    EXPECT_EQ(BytesOf(other, FEATURE_JOB_BILLING_PASSCODE), Text("bill-0815"));
    EXPECT_EQ(BytesOf(other, FEATURE_JOB_ORIGINATING_USER_PASSWORD), Text("pw-secret"));
    ValueId sides;
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_SIDES}), sides), 1);
}

TEST_F(SecretsTest, ThePlainFormStillReadsAndAnUnopenableSealIsSkippedAlone)
{
    FillSecrets();
    // Saved settings of an older version: the pass code as a plain block.
    AttributeBytesRawList old;
    old.AddAttributeBytes(AttributeBytesFeatureId(FEATURE_JOB_BILLING_PASSCODE),
                          AttributeBytesDataBlobValue(Text("old-plain"), true));
    // A seal of another user's key (here: a key file that was replaced).
    const AttributeBytesRawList sealed = AttributeBytesListTranslator(Saved(), settings).ExportSettings();
    // The records were sealed just before, so removing the key file now leaves them without the
    // key they need. If the removal failed, the seal would still open and the rest would prove
    // nothing, hence the assertion.
    ASSERT_EQ(std::remove(DataEncrypter::GetUserKeyFilePath().c_str()), 0);
    old.AddAttributeBytes(*Find(sealed, FEATURE_JOB_ACCOUNTING_USER_PASSCODE));
    // Added after the record that cannot be opened, so finding it in the result shows that the
    // import went on past the failure.
    old.AddAttributeBytes(*Find(sealed, FEATURE_SIDES));

    AttributeBytesListTranslator in(Saved(), other);
    in.ImportSettings(old, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                      AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_EQ(BytesOf(other, FEATURE_JOB_BILLING_PASSCODE), Text("old-plain"));
    // Only the accounting code counts as not opened. The plain billing code needs no key and is
    // read as it stands.
    EXPECT_EQ(in.GetLastImportSecretsNotOpened(), 1u);
    EXPECT_EQ(BytesOf(other, FEATURE_JOB_ACCOUNTING_USER_PASSCODE), ByteBuffer());
    ValueId sides;
    EXPECT_EQ(other.GetOptionValue(Key({FEATURE_SIDES}), sides), 1);
    EXPECT_EQ(sides, Value(FEATURE_SIDES, u"two-sided-long-edge"));

    // The devmode never opens the sealed form: it is skipped, not read as
    // its sealed bytes.
    Settings third(SettingsContext(SETTINGS_TEMP, featureChanges, events, &filters, nullptr, nullptr, &policies,
                                   nullptr, false, IOECONTEXT_EXCLUSIVE, true, false, 0));
    AttributeBytesListTranslator devmode(DevMode(), third);
    devmode.ImportSettings(sealed, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                           AttributeTranslator::E_ACTION_REPLACE);
    // Empty is the wanted result: sealed bytes taken over as a value would later be used as if
    // they were the pass code.
    EXPECT_EQ(BytesOf(third, FEATURE_JOB_BILLING_PASSCODE), ByteBuffer());
    EXPECT_EQ(third.GetOptionValue(Key({FEATURE_SIDES}), sides), 1);
}

TEST_F(SecretsTest, TheDevmodeAndThePrinterDefaultsKeepThemAsSet)
{
    FillSecrets();
    struct Case {
        const char* what;
        std::unique_ptr<AttributeFilter> filter;
    } cases[] = {{"devmode", DevMode()}, {"printer-wide defaults", Defaults()}};
    // Not a const reference, because the filter is moved out of the case into its translator.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttributeBytesListTranslator out(std::move(c.filter), settings);
        // Both go without sealing, so the record has to be a plain block with exactly the bytes
        // that were set.
        EXPECT_FALSE(out.SealsSecrets());
        const AttributeBytesRawList list = out.ExportSettings();
        const AttributeBytes* record = Find(list, FEATURE_JOB_BILLING_PASSCODE);
        ASSERT_NE(record, nullptr);
        // Checked first, because the cast below relies on the value being a data block.
        ASSERT_EQ(record->GetAttributeBytesValue().GetAttributeBytesValueType(), E_ABVT_DATA_BLOB);
        EXPECT_EQ(static_cast<const AttributeBytesDataBlobValue&>(record->GetAttributeBytesValue()).GetValue(),
                  Text("bill-0815"));
    }
}

TEST_F(SecretsTest, DumpsNeverShowThem)
{
    FillSecrets();
    // These two are strings where the other three secrets are byte values, so the masking has to
    // work for both kinds.
    settings.SetStringValue(Key({FEATURE_KDRV_JOB_PASSWORD_BACKUP}), CKString(u"backup-pw"));
    settings.SetStringValue(Key({FEATURE_KDRV_JOB_PASSWORD_OVERRIDE}), CKString(u"override-pw"));
    const AttributeBytesRawList list = AttributeBytesListTranslator(DevMode(), settings).ExportSettings();
    const std::string dump = list.GetDumpDisplayString().ToUtf8();
    for (const char* secret : {"acct-4711", "bill-0815", "pw-secret", "backup-pw", "override-pw"}) {
        const ByteBuffer bytes = Text(secret);
        // A byte value may be dumped as hex, so each secret is searched for both as text and as
        // hex digits.
        const std::string hex = ByteBuffer::ConvertByteBufferToHexBinaryString(bytes).ToUtf8();
        EXPECT_EQ(dump.find(secret), std::string::npos) << dump;
        EXPECT_EQ(dump.find(hex), std::string::npos) << dump;
    }
    // A dump that held nothing would pass all the searches above. This line and the next check
    // show that records are there, with a secret masked and an ordinary feature still readable.
    EXPECT_NE(dump.find("Feature 847 = ********"), std::string::npos) << dump;
    // Sides is no secret.
    EXPECT_NE(dump.find("Feature " + std::to_string(FEATURE_SIDES) + " = Option"), std::string::npos) << dump;

    // The settings' own attributes.
    const ListOfAttributes& top = settings.GetRootListOfAttributes();
    // One byte value and one string value, now dumped as attributes of the settings and not as
    // exported records, which is a separate path to the same masking.
    for (tagFeatureEnum feature : {FEATURE_JOB_ACCOUNTING_USER_PASSCODE, FEATURE_KDRV_JOB_PASSWORD_BACKUP}) {
        const Attribute* attribute = top.GetAttribute(FeatureId(feature));
        ASSERT_NE(attribute, nullptr);
        const std::string text = attribute->GetDumpDisplayString().ToUtf8();
        EXPECT_NE(text.find("********"), std::string::npos) << text;
        // Looks only for the first part of each secret, so a dump that cuts the value short would
        // be caught as well.
        EXPECT_EQ(text.find("acct"), std::string::npos) << text;
        EXPECT_EQ(text.find("backup"), std::string::npos) << text;
    }
}
