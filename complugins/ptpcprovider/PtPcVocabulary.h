/*
 * Gives each shared name one spelling and each shared data-model item one number; it holds no
 * logic. The strings are written to and looked up in the ticket and capabilities XML, while the
 * numbers address the data model, and a translator such as PtPcStaple maps one to the other. XML
 * names are case-sensitive, so changing a single letter makes lookups miss.
 */
#pragma once
// The print-schema names, result codes and data-model numbers the
// print-ticket translators share.

#include <cstdint>

#include "platform/com/Com.h"

// The value has its top bit set and does not fit a positive 32-bit HRESULT, hence MakeHresult; the
// two codes below fit as they are.
inline constexpr HRESULT E_VERSION_NOT_SUPPORTED = MakeHresult(0x80040001u);
// Both S_PT codes are success codes other than S_OK, so test them with SUCCEEDED; a comparison
// with S_OK would take them for failures.
inline constexpr HRESULT S_PT_NO_CONFLICT = 0x40001;
inline constexpr HRESULT S_PT_CONFLICT_RESOLVED = 0x40002;

namespace ptpc {

// Schema words.
inline constexpr char16_t kNone[] = u"None";
inline constexpr char16_t kTrue[] = u"True";
inline constexpr char16_t kIdentityOption[] = u"IdentityOption";
// In the print schema these three words say whether a parameter must be given.
inline constexpr char16_t kConditional[] = u"Conditional";
inline constexpr char16_t kUnconditional[] = u"Unconditional";
inline constexpr char16_t kOptional[] = u"Optional";
inline constexpr char16_t kPrinterDefault[] = u"printer-default";

// Private features and parameters.
inline constexpr char16_t kJobKovraKpifJobTicket[] = u"JobKovraKpifJobTicket";
inline constexpr char16_t kJobKovraDriverData[] = u"JobKovraDriverData";
inline constexpr char16_t kJobSimpleSecurePrint[] = u"JobSimpleSecurePrint";
inline constexpr char16_t kPageDevmodeSnapshot[] = u"PageDevmodeSnapshot";

// Public keywords.
inline constexpr char16_t kJobDuplexAllDocumentsContiguously[] = u"JobDuplexAllDocumentsContiguously";
inline constexpr char16_t kOneSided[] = u"OneSided";
inline constexpr char16_t kTwoSidedLongEdge[] = u"TwoSidedLongEdge";
inline constexpr char16_t kTwoSidedShortEdge[] = u"TwoSidedShortEdge";
inline constexpr char16_t kDocumentCollate[] = u"DocumentCollate";
inline constexpr char16_t kCollated[] = u"Collated";
inline constexpr char16_t kUncollated[] = u"Uncollated";
// A parameter with an integer value in the print schema, not a feature with options.
inline constexpr char16_t kJobCopiesAllDocuments[] = u"JobCopiesAllDocuments";
inline constexpr char16_t kJobNUpAllDocumentsContiguously[] = u"JobNUpAllDocumentsContiguously";
// A property inside the options of the N-up feature above, not a feature itself.
inline constexpr char16_t kPagesPerSheet[] = u"PagesPerSheet";
inline constexpr char16_t kPageOrientation[] = u"PageOrientation";
inline constexpr char16_t kLandscape[] = u"Landscape";
inline constexpr char16_t kPortrait[] = u"Portrait";
inline constexpr char16_t kReverseLandscape[] = u"ReverseLandscape";
inline constexpr char16_t kReversePortrait[] = u"ReversePortrait";

inline constexpr char16_t kJobStapleAllDocuments[] = u"JobStapleAllDocuments";
inline constexpr char16_t kPageOutputQuality[] = u"PageOutputQuality";
inline constexpr char16_t kPageInputBin[] = u"PageInputBin";
inline constexpr char16_t kAutoSelect[] = u"AutoSelect";
inline constexpr char16_t kManual[] = u"Manual";
inline constexpr char16_t kPageResolution[] = u"PageResolution";
inline constexpr char16_t kPageMediaSize[] = u"PageMediaSize";
inline constexpr char16_t kPageMediaType[] = u"PageMediaType";
// A property of the capabilities document, not a feature a ticket can choose an option for.
inline constexpr char16_t kPageImageableSize[] = u"PageImageableSize";
inline constexpr char16_t kPageColorManagement[] = u"PageColorManagement";
inline constexpr char16_t kPageICMRenderingIntent[] = u"PageICMRenderingIntent";

// The base-driver capability of XPS drivers with the PostScript user interface.
inline constexpr uint64_t kBaseDriverXpsWithPostScriptUi = 0x10;

// The PDL flag of printers whose jobs carry the XML job ticket.
inline constexpr uint32_t kPdlFlagXmlJobTicket = 0x400;

// Data-model numbers.
inline constexpr int32_t kFeatureMsOrientation = 3;
inline constexpr int32_t kFeatureJobType = 36;
inline constexpr int32_t kFeaturePrintQualityLevel = 52;
inline constexpr int32_t kFeaturePrinterResolutionOption = 470;
inline constexpr int32_t kFeatureSides = 46;
// Holds a list of values, so a staple can stand beside other finishings and code must go through
// the items.
inline constexpr int32_t kFeatureFinishings = 144;
inline constexpr int32_t kFeatureInstallableOutputDeliveryUnitActual = 263;
// PtPcStaple pushes this feature first and 263 second to reach the configured finisher.
inline constexpr int32_t kFeatureInstallableOptionsActualCol = 926;
inline constexpr int32_t kFeatureInputTray = 193;
inline constexpr int32_t kFeatureMediaCol = 210;
inline constexpr int32_t kFeatureMediaType = 175;         // inside media-col
inline constexpr int32_t kFeatureEffectiveCol = 477;      // holds the effective media-col
inline constexpr int32_t kFeaturePageLayout = 215;
inline constexpr int32_t kFeatureJobPassword = 638;
inline constexpr int32_t kFeaturePassCode = 960;
// In PtPcStaple this is the value of the None option and the filler for an emptied finishings
// list; it is distinct from kValueFinishingNone, an item the list may already hold.
inline constexpr int32_t kValueUnspecified = 5001;
inline constexpr int32_t kValueMsPortrait = 5010;
inline constexpr int32_t kValueMsLandscape = 5011;
inline constexpr int32_t kValueMsRotatedLandscape = 5012;
inline constexpr int32_t kValueFinishingNone = 6250;
inline constexpr int32_t kValueTrayAutomatic = 7165;
inline constexpr int32_t kValueTrayManual = 9163;
inline constexpr int32_t kValueOneSided = 5420;
inline constexpr int32_t kValueTwoSidedLongEdge = 5421;
inline constexpr int32_t kValueTwoSidedShortEdge = 5422;
inline constexpr int32_t kValueOneUp = 7240;
inline constexpr int32_t kValueJobTypeSecurePrint = 7891;

}  // namespace ptpc
