// Rows of the value table added by ValDictionary::AddEntries10, in the order
// they are added (not the order of their numbers). Value numbers, owners and
// names are persisted in devmodes and saved settings: keep every row exactly
// as it is.

#include "modellib/vocabulary/ValueTableRows.h"

using namespace VocabularyIds;

namespace {

// "kdrv-device-black-and-white-only" (652)
const FeatureEnum kOwners0[1] = {652};
// "kdrv-device-clips-punched-media" (825)
const FeatureEnum kOwners1[1] = {825};
// "kdrv-device-connection" (421)
const FeatureEnum kOwners2[1] = {421};
// "kdrv-device-green-banner-page" (812)
const FeatureEnum kOwners3[1] = {812};
// "kdrv-device-ldap-print-authentication" (1045)
const FeatureEnum kOwners4[1] = {1045};
// "kdrv-device-ldap-print-password-expiration" (1028)
const FeatureEnum kOwners5[1] = {1028};
// "kdrv-device-ldap-print-password-prompt" (1027)
const FeatureEnum kOwners6[1] = {1027};
// "kdrv-device-printrateunit" (251)
const FeatureEnum kOwners7[1] = {251};
// "kdrv-device-secure-print-only" (486)
const FeatureEnum kOwners8[1] = {486};
// "kdrv-device-secure-print-password-expiration" (646)
const FeatureEnum kOwners9[1] = {646};
// "kdrv-device-secure-print-password-prompt" (647)
const FeatureEnum kOwners10[1] = {647};
// "kdrv-device-staple" (252)
const FeatureEnum kOwners11[1] = {252};
// "kdrv-display-link-to-online-help" (977)
const FeatureEnum kOwners12[1] = {977};
// "kdrv-draft-mode" (54)
const FeatureEnum kOwners13[1] = {54};
// "kdrv-driver-pdl" (231)
const FeatureEnum kOwners14[1] = {231};
// "kdrv-driver-renderer" (650)
const FeatureEnum kOwners15[1] = {650};
// "kdrv-enable-booklet-trim" (970)
const FeatureEnum kOwners16[1] = {970};
// "kdrv-finishing-binding-edge" (840)
const FeatureEnum kOwners17[1] = {840};

} // namespace

const ValueOwnerList kValueOwnerLists10[18] = {
    {kOwners0, 1},
    {kOwners1, 1},
    {kOwners2, 1},
    {kOwners3, 1},
    {kOwners4, 1},
    {kOwners5, 1},
    {kOwners6, 1},
    {kOwners7, 1},
    {kOwners8, 1},
    {kOwners9, 1},
    {kOwners10, 1},
    {kOwners11, 1},
    {kOwners12, 1},
    {kOwners13, 1},
    {kOwners14, 1},
    {kOwners15, 1},
    {kOwners16, 1},
    {kOwners17, 1},
};

const ValueTableRow kValueRows10[91] = {
    {9431, AVTE_OPTION, &kValueOwnerLists10[0], "black-and-white-only-disabled"},
    {9825, AVTE_OPTION, &kValueOwnerLists10[1], "kdrv-device-clips-punched-media"},
    {9826, AVTE_OPTION, &kValueOwnerLists10[1], "kdrv-device-does-not-clip-punched-media"},
    {8200, AVTE_OPTION, &kValueOwnerLists10[2], "device-connection-none"},
    {8201, AVTE_OPTION, &kValueOwnerLists10[2], "device-connection-connected"},
    {8202, AVTE_OPTION, &kValueOwnerLists10[2], "device-connection-connected-with-data"},
    {8203, AVTE_OPTION, &kValueOwnerLists10[2], "device-connection-disconnected"},
    {9800, AVTE_OPTION, &kValueOwnerLists10[3], "hide-green-banner-page"},
    {9801, AVTE_OPTION, &kValueOwnerLists10[3], "show-green-banner-page"},
    {11017, AVTE_OPTION, &kValueOwnerLists10[4], "ldap-print-authentication-none"},
    {11018, AVTE_OPTION, &kValueOwnerLists10[4], "ldap-print-authentication-ldapserver"},
    {11019, AVTE_OPTION, &kValueOwnerLists10[4], "ldap-print-authentication-domain"},
    {10962, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-never"},
    {10963, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-every"},
    {11020, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-logon"},
    {10964, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-1-minute"},
    {10965, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-5-minutes"},
    {10966, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-10-minutes"},
    {10967, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-15-minutes"},
    {10968, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-20-minutes"},
    {10969, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-30-minutes"},
    {10970, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-45-minutes"},
    {10971, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-hour"},
    {10972, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-2-hours"},
    {10973, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-3-hours"},
    {10974, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-4-hours"},
    {10975, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-5-hours"},
    {10976, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-6-hours"},
    {10977, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-7-hours"},
    {10978, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-8-hours"},
    {10979, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-9-hours"},
    {10980, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-10-hours"},
    {10981, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-11-hours"},
    {10982, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-12-hours"},
    {10983, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-13-hours"},
    {10984, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-14-hours"},
    {10985, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-15-hours"},
    {10986, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-16-hours"},
    {10987, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-17-hours"},
    {10988, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-18-hours"},
    {10989, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-19-hours"},
    {10990, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-20-hours"},
    {10991, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-21-hours"},
    {10992, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-22-hours"},
    {10993, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-23-hours"},
    {10994, AVTE_OPTION, &kValueOwnerLists10[5], "ldap-print-expire-24-hours"},
    {10995, AVTE_OPTION, &kValueOwnerLists10[6], "ldap-print-prompt-every"},
    {10996, AVTE_OPTION, &kValueOwnerLists10[6], "ldap-print-prompt-on-expiration"},
    {7700, AVTE_OPTION, &kValueOwnerLists10[7], "pages-per-min"},
    {7701, AVTE_OPTION, &kValueOwnerLists10[7], "chars-per-sec"},
    {7702, AVTE_OPTION, &kValueOwnerLists10[7], "lines-per-min"},
    {7703, AVTE_OPTION, &kValueOwnerLists10[7], "inches-per-min"},
    {8620, AVTE_OPTION, &kValueOwnerLists10[8], "secure-print-only-enabled"},
    {8621, AVTE_OPTION, &kValueOwnerLists10[8], "secure-print-only-disabled"},
    {8800, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-never"},
    {8801, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-every"},
    {8802, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-hour"},
    {8803, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-2-hour"},
    {8804, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-3-hour"},
    {8805, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-4-hour"},
    {8806, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-8-hour"},
    {8807, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-day"},
    {8808, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-5-day"},
    {8809, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-week"},
    {8810, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-2-week"},
    {8811, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-3-week"},
    {8812, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-month"},
    {8813, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-2-month"},
    {8814, AVTE_OPTION, &kValueOwnerLists10[9], "advanced-secure-print-expire-3-month"},
    {8820, AVTE_OPTION, &kValueOwnerLists10[10], "advanced-secure-print-prompt-every"},
    {8821, AVTE_OPTION, &kValueOwnerLists10[10], "advanced-secure-print-prompt-on-expiration"},
    {7720, AVTE_OPTION, &kValueOwnerLists10[11], "stapling-capable"},
    {7721, AVTE_OPTION, &kValueOwnerLists10[11], "not-stapling-capable"},
    {10308, AVTE_OPTION, &kValueOwnerLists10[12], "display-link-to-online-help-enable"},
    {10309, AVTE_OPTION, &kValueOwnerLists10[12], "display-link-to-online-help-disable"},
    {8390, AVTE_OPTION, &kValueOwnerLists10[13], "Disabled"},
    {8391, AVTE_OPTION, &kValueOwnerLists10[13], "Enabled"},
    {7360, AVTE_OPTION, &kValueOwnerLists10[14], "pdl-pclxl"},
    {7361, AVTE_OPTION, &kValueOwnerLists10[14], "pdl-pcl5"},
    {7362, AVTE_OPTION, &kValueOwnerLists10[14], "pdl-raster"},
    {7363, AVTE_OPTION, &kValueOwnerLists10[14], "pdl-ps"},
    {7364, AVTE_OPTION, &kValueOwnerLists10[14], "pdl-xps"},
    {9405, AVTE_OPTION, &kValueOwnerLists10[15], "renderer-unidrv"},
    {9406, AVTE_OPTION, &kValueOwnerLists10[15], "renderer-pscript"},
    {9407, AVTE_OPTION, &kValueOwnerLists10[15], "renderer-xpsdrv"},
    {10297, AVTE_OPTION, &kValueOwnerLists10[16], "kdrv-trim"},
    {9835, AVTE_OPTION, &kValueOwnerLists10[17], "bind-automatic-deprecated"},
    {9836, AVTE_OPTION, &kValueOwnerLists10[17], "bind-on-long-edge-deprecated"},
    {9837, AVTE_OPTION, &kValueOwnerLists10[17], "bind-on-short-edge-deprecated"},
    {9841, AVTE_OPTION, &kValueOwnerLists10[17], "bind-automatic"},
    {9842, AVTE_OPTION, &kValueOwnerLists10[17], "bind-on-long-edge"},
};

void ValDictionary::AddEntries10()
{
    AddRows(kValueRows10);
}
