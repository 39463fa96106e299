#include "modellib/constraintengine/host/PriorityFeatureList.h"

#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/datamodel/FeatureId.h"
#include "toolbox/core/KovraException.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// In numbering order.
const PriorityFeaturePath kPriorityFeatures[PriorityFeatureList::kNumberOfEntries] = {
    {1, {u"kdrv-driver-pdl"}},  // 1
    {1, {u"kdrv-device-connection"}},  // 2
    {1, {u"kdrv-device-printrateppm"}},  // 3
    {1, {u"color-supported"}},  // 4
    {2, {u"installable-options-actual-col", u"installable-hard-drive-actual"}},  // 5
    {2, {u"installable-options-actual-col", u"installable-ram-disk-actual"}},  // 6
    {2, {u"installable-options-actual-col", u"installable-secure-digital-card-actual"}},  // 7
    {1, {u"kdrv-device-secure-print-only"}},  // 8
    {1, {u"kdrv-device-hidden-black-and-white-only"}},  // 9
    {1, {u"kdrv-device-black-and-white-only"}},  // 10
    {2, {u"installable-options-actual-col", u"installable-hold-for-authentication-actual"}},  // 11
    {2, {u"installable-options-actual-col", u"installable-authentication-module-actual"}},  // 12
    {1, {u"kdrv-access-and-verification"}},  // 13
    {1, {u"job-originating-user-name"}},  // 14
    {1, {u"job-originating-user-domain"}},  // 15
    {1, {u"kdrv-privileged-color-print"}},  // 16
    {1, {u"kdrv-device-bidi-communication"}},  // 17
    {1, {u"kdrv-device-bidi-ip-address"}},  // 18
    {1, {u"kdrv-job-notification"}},  // 19
    {1, {u"kdrv-notify-for-completed-jobs"}},  // 20
    {1, {u"kdrv-notify-for-other-jobs"}},  // 21
    {1, {u"kdrv-notification-alert-tone"}},  // 22
    {2, {u"installable-options-actual-col", u"installable-input-paper-trays-actual"}},  // 23
    {2, {u"installable-options-actual-col", u"installable-output-delivery-unit-actual"}},  // 24
    {2, {u"installable-options-actual-col", u"installable-envelope-tray-actual"}},  // 25
    {2, {u"installable-options-actual-col", u"installable-output-bin-side-actual"}},  // 26
    {2, {u"installable-options-actual-col", u"installable-mailbox-unit-actual"}},  // 27
    {2, {u"installable-options-actual-col", u"installable-high-capacity-stacker-actual"}},  // 28
    {2, {u"installable-options-actual-col", u"installable-hole-punch-unit-actual"}},  // 29
    {2, {u"installable-options-actual-col", u"installable-finisher-dfa-actual"}},  // 30
    {2, {u"installable-options-actual-col", u"installable-high-capacity-feeder-actual"}},  // 31
    {2, {u"installable-options-actual-col", u"installable-print-engine-actual"}},  // 32
    {2, {u"installable-options-actual-col", u"installable-enhanced-image-quality-actual"}},  // 33
    {2, {u"installable-options-actual-col", u"installable-productivity-pack-actual"}},  // 34
    {2, {u"installable-options-actual-col", u"installable-tuvrel-module-actual"}},  // 35
    {2, {u"installable-options-actual-col", u"installable-product-family-actual"}},  // 36
    {2, {u"installable-options-actual-col", u"installable-tri-fold-actual"}},  // 37
    {2, {u"installable-options-actual-col", u"installable-coil-punch-unit-actual"}},  // 38
    {2, {u"installable-options-actual-col", u"installable-square-fold-trimmer-actual"}},  // 39
    {2, {u"installable-options-actual-col", u"installable-job-accounting-system-actual"}},  // 40
    {2, {u"installable-options-actual-col", u"kdrv-dev-job-accounting-system-selection"}},  // 41
    {2, {u"installable-options-actual-col", u"installable-heavy-duty-media-kit-actual"}},  // 42
    {1, {u"kdrv-device-suspend-accounting-custom-prompt"}},  // 43
    {1, {u"kdrv-job-account-type"}},  // 44
    {1, {u"kdrv-device-remove-delay-print"}},  // 45
    {1, {u"kdrv-device-document-tray-remapping"}},  // 46
    {1, {u"kdrv-device-secure-print"}},  // 47
    {1, {u"kdrv-device-remove-saved-job"}},  // 48
    {1, {u"kdrv-device-advanced-secure-print"}},  // 49
    {1, {u"kdrv-device-secure-print-password-prompt"}},  // 50
    {1, {u"kdrv-job-billing-id"}},  // 51
    {1, {u"kdrv-job-billing-id-passcode"}},  // 52
    {1, {u"kdrv-job-billing-id-passcode-encryption"}},  // 53
    {1, {u"kdrv-dev-job-accounting-user-id-edit"}},  // 54
    {1, {u"kdrv-job-accounting-user-id"}},  // 55
    {1, {u"kdrv-job-accounting-user-id-passcode"}},  // 56
    {1, {u"kdrv-job-accounting-user-id-passcode-encryption"}},  // 57
    {1, {u"job-accounting-user-id"}},  // 58
    {1, {u"job-accounting-user-passcode"}},  // 59
    {1, {u"job-accounting-user-passcode-encryption"}},  // 60
    {1, {u"job-billing-id"}},  // 61
    {1, {u"job-billing-passcode"}},  // 62
    {1, {u"job-billing-passcode-encryption"}},  // 63
    {1, {u"kdrv-device-hide-job-name"}},  // 64
    {2, {u"installable-options-actual-col", u"installable-job-storage-actual"}},  // 65
    {2, {u"installable-options-actual-col", u"installable-fax-out-actual"}},  // 66
    {2, {u"installable-options-actual-col", u"installable-inserter-unit-actual"}},  // 67
    {2, {u"installable-options-actual-col", u"installable-duplex-unit-actual"}},  // 68
    {2, {u"installable-options-actual-col", u"installable-perfect-binder-actual"}},  // 69
    {2, {u"installable-options-actual-col", u"installable-booklet-module-actual"}},  // 70
    {1, {u"kdrv-device-accounting-custom-prompt-for-color"}},  // 71
    {1, {u"kdrv-device-accounting-custom-prompt-for-fax"}},  // 72
    {1, {u"kdrv-device-accounting-custom-prompt-for-color-and-fax"}},  // 73
    {1, {u"kdrv-dev-accounting-prompt-option"}},  // 74
    {1, {u"kdrv-device-configure-job-type-list"}},  // 75
    {1, {u"kdrv-device-configure-job-type-normal"}},  // 76
    {1, {u"kdrv-device-configure-job-type-secure-print"}},  // 77
    {1, {u"kdrv-device-configure-job-type-delayed-print"}},  // 78
    {1, {u"kdrv-device-configure-job-type-saved-job"}},  // 79
    {1, {u"kdrv-device-configure-job-type-fax"}},  // 80
    {1, {u"kdrv-device-configure-job-type-print-and-save"}},  // 81
    {1, {u"kdrv-device-configure-job-type-personal-print"}},  // 82
    {1, {u"kdrv-device-configure-job-type-personal-saved-print"}},  // 83
    {1, {u"kdrv-device-configure-job-type-proof-print"}},  // 84
    {1, {u"kdrv-device-configure-job-type-saved-print"}},  // 85
    {1, {u"kdrv-device-configure-job-type-save-and-print"}},  // 86
    {1, {u"kdrv-device-configure-job-type-print-with"}},  // 87
    {1, {u"kdrv-device-configure-job-type-hold"}},  // 88
    {1, {u"kdrv-device-configure-job-type-create-background-form"}},  // 89
    {3, {u"job-save-disposition", u"save-info", u"save-name"}},  // 90
    {1, {u"kdrv-send-kovra-job-ticket"}},  // 91
    {2, {u"installable-options-actual-col", u"installable-job-accounting-fdi-option-actual"}},  // 92
    {2, {u"installable-options-actual-col", u"kdrv-dev-job-accounting-fdi-option-selection"}},  // 93
    {1, {u"kdrv-vonta-features"}},  // 94
    {1, {u"kdrv-one-or-more-inserts"}},  // 95
    {1, {u"kdrv-one-or-more-exceptions"}},  // 96
    {1, {u"kdrv-insert-Before-one"}},  // 97
    {1, {u"job-hold-until-time"}},  // 98
    {1, {u"kdrv-priv-ui-fax-send"}},  // 99
    {1, {u"kdrv-priv-ui-lanfax-fax-locked"}},  // 100
    {1, {u"kdrv-dk-job-mode-override"}},  // 101
    {1, {u"kdrv-dk-secure-print-bypass"}},  // 102
    {1, {u"kdrv-job-type"}},  // 103
    {1, {u"hold-for-authentication"}},  // 104
    {1, {u"kdrv-print-kpif"}},  // 105
    {1, {u"kdrv-priv-ui-named-paper-grain"}},  // 106
    {1, {u"kdrv-priv-ui-named-paper-uncoated-finish"}},  // 107
    {1, {u"kdrv-priv-ui-named-paper-color"}},  // 108
    {1, {u"kdrv-priv-ui-named-paper-coating"}},  // 109
    {1, {u"kdrv-priv-ui-named-paper-description"}},  // 110
    {1, {u"kdrv-new-edit-named-paper-col"}},  // 111
    {1, {u"kdrv-use-media-by-name"}},  // 112
    {1, {u"kdrv-booklet"}},  // 113
    {1, {u"kdrv-page-layout"}},  // 114
    {1, {u"kdrv-priv-ui-auto-select-booklet-size"}},  // 115
    {1, {u"kdrv-priv-ui-select-booklet-size"}},  // 116
    {1, {u"kdrv-priv-booklet-creation-open"}},  // 117
    {1, {u"kdrv-ms-orientation"}},  // 118
    {3, {u"kdrv-application-col", u"media-col", u"kdrv-media-size-option"}},  // 119
    {3, {u"kdrv-effective-col", u"media-col", u"kdrv-media-size-option"}},  // 120
    {2, {u"media-col", u"kdrv-media-size-option"}},  // 121
    {1, {u"kdrv-fit-to-new-size"}},  // 122
    {1, {u"kdrv-honor-output-size"}},  // 123
    {1, {u"kdrv-fit-force-to-page"}},  // 124
    {1, {u"kdrv-watermark"}},  // 125
    {1, {u"kdrv-ms-adv-printing-feat"}},  // 126
    {4, {u"kdrv-application-col", u"media-col", u"media-size", u"x-dimension"}},  // 127
    {4, {u"kdrv-application-col", u"media-col", u"media-size", u"y-dimension"}},  // 128
    {4, {u"kdrv-effective-col", u"media-col", u"media-size", u"x-dimension"}},  // 129
    {4, {u"kdrv-effective-col", u"media-col", u"media-size", u"y-dimension"}},  // 130
    {3, {u"media-col", u"media-size", u"x-dimension"}},  // 131
    {3, {u"media-col", u"media-size", u"y-dimension"}},  // 132
    {1, {u"kdrv-priv-ui-select-watermark-enabled"}},  // 133
    {1, {u"kdrv-watermark-drawmode"}},  // 134
    {1, {u"kdrv-watermark-firstpage"}},  // 135
    {1, {u"kdrv-priv-ui-advanced-paper-state"}},  // 136
    {2, {u"media-col", u"input-tray"}},  // 137
    {3, {u"kdrv-effective-col", u"media-col", u"media-type"}},  // 138
    {2, {u"media-col", u"media-type"}},  // 139
    {1, {u"kdrv-bypass-tray-media-type"}},  // 140
    {2, {u"media-col", u"media-order-count"}},  // 141
    {2, {u"media-col", u"media-color"}},  // 142
    {2, {u"media-col", u"kdrv-media-weight-option"}},  // 143
    {2, {u"media-col", u"media-weight-metric"}},  // 144
    {1, {u"insert-sheet"}},  // 145
    {3, {u"insert-sheet", u"media-col", u"input-tray"}},  // 146
    {4, {u"insert-sheet", u"kdrv-effective-col", u"media-col", u"media-type"}},  // 147
    {3, {u"insert-sheet", u"media-col", u"media-color"}},  // 148
    {1, {u"page-overrides"}},  // 149
    {3, {u"page-overrides", u"media-col", u"input-tray"}},  // 150
    {4, {u"page-overrides", u"kdrv-effective-col", u"media-col", u"media-type"}},  // 151
    {3, {u"page-overrides", u"media-col", u"media-color"}},  // 152
    {1, {u"kdrv-ms-icm-method"}},  // 153
    {1, {u"kdrv-scaling-fit-to"}},  // 154
    {1, {u"color-adjustment-set"}},  // 155
    {1, {u"kdrv-color-output-correction"}},  // 156
    {1, {u"color-effects-type"}},  // 157
    {3, {u"job-save-disposition", u"save-info", u"force-color-pdl"}},  // 158
    {1, {u"kdrv-dev-sync-app-and-driver-black-and-white"}},  // 159
    {1, {u"kdrv-sync-app-and-driver-black-and-white"}},  // 160
    {1, {u"kdrv-ms-color-mode"}},  // 161
    {1, {u"kdrv-color-access"}},  // 162
    {1, {u"kdrv-ui-display-color-access-pin"}},  // 163
    {1, {u"kdrv-priv-ui-is-custom-effective-size"}},  // 164
    {1, {u"kdrv-priv-ui-duplex-one-sided-and-disabled"}},  // 165
    {1, {u"kdrv-ui-finshing-booklet"}},  // 166
    {1, {u"kdrv-priv-ui-select-booklet-layout"}},  // 167
    {1, {u"sides"}},  // 168
    {1, {u"kdrv-page-rotation"}},  // 169
    {1, {u"kdrv-job-name-preference"}},  // 170
    {1, {u"kdrv-sender-name-preference"}},  // 171
    {1, {u"kdrv-recipient-name-preference"}},  // 172
    {1, {u"kdrv-priv-ui-job-name"}},  // 173
    {1, {u"kdrv-priv-ui-sender-name"}},  // 174
    {1, {u"kdrv-priv-ui-recipient-name"}},  // 175
    {1, {u"kdrv-doc-name"}},  // 176
    {1, {u"job-name"}},  // 177
    {1, {u"requesting-user-name"}},  // 178
    {1, {u"job-recipient-name"}},  // 179
    {1, {u"job-sheet-message"}},  // 180
    {1, {u"job-message-to-operator"}},  // 181
    {1, {u"job-accounting-data"}},  // 182
    {2, {u"media-col", u"kdrv-media-sides-coated"}},  // 183
    {2, {u"media-col", u"kdrv-media-coating"}},  // 184
    {2, {u"media-col", u"media-front-coating"}},  // 185
    {2, {u"media-col", u"media-back-coating"}},  // 186
    {1, {u"kdrv-cover-options"}},  // 187
    {1, {u"cover-front"}},  // 188
    {1, {u"cover-back"}},  // 189
    {3, {u"cover-front", u"media-col", u"input-tray"}},  // 190
    {3, {u"cover-back", u"media-col", u"input-tray"}},  // 191
    {1, {u"kdrv-priv-ui-tab-margin"}},  // 192
    {1, {u"kdrv-image-shift-options"}},  // 193
    {1, {u"x-side1-image-shift"}},  // 194
    {1, {u"x-side2-image-shift"}},  // 195
    {1, {u"y-side1-image-shift"}},  // 196
    {1, {u"y-side2-image-shift"}},  // 197
    {1, {u"kdrv-post-process-inserter"}},  // 198
    {2, {u"media-col", u"media-key"}},  // 199
    {1, {u"kdrv-effective-col"}},  // 200
    {2, {u"kdrv-effective-col", u"media-col"}},  // 201
    {1, {u"media-col"}},  // 202
    {1, {u"media"}},  // 203
    {1, {u"kdrv-media-or-media-key-name"}},  // 204
    {1, {u"cover-type"}},  // 205
    {1, {u"kdrv-anchor-point"}},  // 206
    {1, {u"highlight-map-color"}},  // 207
    {1, {u"highlight-map-color-custom-col"}},  // 208
    {1, {u"kdrv-priv-ui-color-type"}},  // 209
    {2, {u"highlight-map-color-custom-col", u"color-hsv-col"}},  // 210
    {2, {u"highlight-map-color-custom-col", u"color-srgb-col"}},  // 211
    {1, {u"kdrv-priv-ui-zfold-halfsheet-on-enabled"}},  // 212
    {1, {u"kdrv-ui-finshing-multi-flag"}},  // 213
    {1, {u"kdrv-ui-finshing-1-staple"}},  // 214
    {1, {u"kdrv-ui-finshing-center-staple"}},  // 215
    {1, {u"kdrv-ui-finshing-2-staples"}},  // 216
    {1, {u"kdrv-ui-finshing-4-staples"}},  // 217
    {1, {u"kdrv-ui-finshing-2-hole-punch"}},  // 218
    {1, {u"kdrv-ui-finshing-3-hole-punch"}},  // 219
    {1, {u"kdrv-ui-finshing-4-hole-punch"}},  // 220
    {1, {u"kdrv-ui-finshing-multi-staple"}},  // 221
    {1, {u"kdrv-ui-finshing-multi-punch"}},  // 222
    {1, {u"kdrv-ui-finshing-fold"}},  // 223
    {1, {u"kdrv-ui-finshing-z-fold"}},  // 224
    {1, {u"kdrv-ui-finshing-multi-z-fold"}},  // 225
    {2, {u"finishings-col", u"perfect-binding"}},  // 226
    {3, {u"finishings-col", u"perfect-binding", u"perfect-bind-reference-edge"}},  // 227
    {1, {u"kdrv-priv-ui-1-staple-enabled"}},  // 228
    {1, {u"kdrv-priv-ui-2-staple-enabled"}},  // 229
    {1, {u"kdrv-priv-ui-4-staple-enabled"}},  // 230
    {1, {u"kdrv-priv-ui-multiple-staple-enabled"}},  // 231
    {1, {u"kdrv-priv-ui-2-holepunch-enabled"}},  // 232
    {1, {u"kdrv-priv-ui-3-holepunch-enabled"}},  // 233
    {1, {u"kdrv-priv-ui-4-holepunch-enabled"}},  // 234
    {1, {u"kdrv-priv-ui-holepunch-on-enabled"}},  // 235
    {1, {u"kdrv-ui-finshing-simple-staple"}},  // 236
    {1, {u"kdrv-ui-finshing-hole-punch"}},  // 237
    {1, {u"kdrv-ui-finshing-simple-fold"}},  // 238
    {1, {u"kdrv-ui-finshing-bind"}},  // 239
    {1, {u"kdrv-ui-finshing-booklet-maker"}},  // 240
    {1, {u"kdrv-ui-finshing-booklet-creation"}},  // 241
    {1, {u"kdrv-ui-finshing-slipsheet"}},  // 242
    {1, {u"kdrv-priv-ui-pb-ref-edge"}},  // 243
    {1, {u"kdrv-ui-finshing-printer-def"}},  // 244
    {1, {u"kdrv-ui-coil-punch"}},  // 245
    {1, {u"kdrv-ui-finshing-none"}},  // 246
    {2, {u"finishings-col", u"finishing-template"}},  // 247
    {1, {u"kdrv-ui-finshing-branch"}},  // 248
    {1, {u"kdrv-priv-ui-is-multiple-finishing"}},  // 249
    {1, {u"wrap-cover-col"}},  // 250
    {3, {u"wrap-cover-col", u"media-col", u"input-tray"}},  // 251
    {3, {u"wrap-cover-col", u"media-col", u"tray-feed"}},  // 252
    {2, {u"wrap-cover-col", u"media-col"}},  // 253
    {4, {u"wrap-cover-col", u"kdrv-effective-col", u"media-col", u"media-type"}},  // 254
    {2, {u"wrap-cover-col", u"media"}},  // 255
    {3, {u"finishings-col", u"perfect-binding", u"perfect-bind-trim-control"}},  // 256
    {1, {u"kdrv-priv-ui-perfect-bind-status"}},  // 257
    {2, {u"kdrv-pb-trim-size-col", u"kdrv-pb-trim-size-custom"}},  // 258
    {1, {u"kdrv-ui-pb-trim-width-custom"}},  // 259
    {1, {u"kdrv-ui-pb-trim-height-custom"}},  // 260
    {1, {u"kdrv-priv-ui-pad-print-status"}},  // 261
    {1, {u"kdrv-pad-printer-default-check"}},  // 262
    {1, {u"kdrv-pad-sheet-number-printer-default-check"}},  // 263
    {1, {u"pad-printing"}},  // 264
    {2, {u"pad-printing", u"pad-printing-type"}},  // 265
    {2, {u"pad-printing", u"cover-back-pad"}},  // 266
    {2, {u"pad-printing", u"number-of-sheets-per-pad"}},  // 267
    {2, {u"pad-printing", u"kdrv-priv-ui-number-of-pads"}},  // 268
    {1, {u"kdrv-ui-finshing-simple"}},  // 269
    {1, {u"kdrv-ui-offset"}},  // 270
    {1, {u"job-offset"}},  // 271
    {1, {u"output-bin"}},  // 272
    {1, {u"kdrv-enable-subset"}},  // 273
    {1, {u"kdrv-ui-subset"}},  // 274
    {1, {u"pages-per-subset"}},  // 275
    {1, {u"opi-image-insertion"}},  // 276
    {1, {u"opi-image-pre-scan"}},  // 277
    {1, {u"adjust-bw-darkness-mode"}},  // 278
    {2, {u"fax-out-col", u"output-quality"}},  // 279
    {2, {u"fax-out-col", u"kdrv-lanfax-recipientinfo"}},  // 280
    {1, {u"print-quality-level"}},  // 281
    {1, {u"kdrv-printer-resolution-option"}},  // 282
    {1, {u"kdrv-ms-resolution"}},  // 283
    {1, {u"halftone-graphics"}},  // 284
    {1, {u"kdrv-priv-ui-bg-form-type"}},  // 285
    {1, {u"forms-col"}},  // 286
    {2, {u"job-save-disposition", u"save-disposition"}},  // 287
    {3, {u"job-save-disposition", u"save-info", u"save-context"}},  // 288
    {3, {u"job-save-disposition", u"save-info", u"save-document-format"}},  // 289
    {1, {u"kdrv-priv-ui-disc-color-summary"}},  // 290
    {1, {u"kdrv-priv-ui-disc-color-options"}},  // 291
    {1, {u"trapping"}},  // 292
    {1, {u"kdrv-priv-ui-trapping-width-fast-printer-def"}},  // 293
    {1, {u"kdrv-priv-ui-trapping-width-slow-printer-def"}},  // 294
    {1, {u"trap-width-fast"}},  // 295
    {1, {u"trap-width-slow"}},  // 296
    {1, {u"feed-orientation"}},  // 297
    {1, {u"page-delivery"}},  // 298
    {1, {u"kdrv-priv-ui-tray"}},  // 299
    {1, {u"media-mismatch-size-policy"}},  // 300
    {1, {u"media-mismatch-property-policy"}},  // 301
    {1, {u"kdrv-device-special-feature-code"}},  // 302
    {1, {u"kdrv-device-special-features"}},  // 303
    {2, {u"edge-enhancement-col", u"enhancement-level"}},  // 304
    {1, {u"line-thickening"}},  // 305
    {2, {u"black-enhancement-col", u"black-enhancement-level"}},  // 306
    {1, {u"kdrv-ms-page-order"}},  // 307
    {1, {u"kdrv-saved-settings"}},  // 308
    {1, {u"kdrv-shared-saved-settings"}},  // 309
    {1, {u"kdrv-saved-settings-permissions"}},  // 310
    {1, {u"kdrv-priv-ui-saved-settings-selection-count"}},  // 311
    {1, {u"kdrv-priv-ui-saved-settings-count"}},  // 312
    {1, {u"kdrv-priv-ui-saved-settings-status"}},  // 313
    {1, {u"kdrv-priv-ui-ok-to-enable-confirm-passcode"}},  // 314
    {1, {u"kdrv-secure-saved-job"}},  // 315
    {1, {u"kdrv-priv-ui-is-custom-app-szie"}},  // 316
    {1, {u"kdrv-colorcapability"}},  // 317
    {1, {u"kdrv-priv-ui-color-access-supported"}},  // 318
    {1, {u"kdrv-priv-ui-paper-mismatch-type"}},  // 319
    {1, {u"kdrv-priv-ui-special-pages-item-count"}},  // 320
    {1, {u"kdrv-priv-ui-special-pages-insert-item-count"}},  // 321
    {1, {u"kdrv-priv-ui-special-pages-exception-item-count"}},  // 322
    {1, {u"kdrv-priv-ui-special-pages-selection-count"}},  // 323
    {1, {u"kdrv-priv-ui-special-pages-edit-enabled"}},  // 324
    {1, {u"kdrv-priv-ui-special-pages-undo-enabled"}},  // 325
    {1, {u"kdrv-priv-ui-special-pages-move-up-enabled"}},  // 326
    {1, {u"kdrv-priv-ui-special-pages-move-down-enabled"}},  // 327
    {1, {u"kdrv-priv-ui-special-pages-are-inserts-same-type"}},  // 328
    {1, {u"kdrv-priv-ui-special-pages-is-multi-edit"}},  // 329
    {1, {u"kdrv-priv-ui-named-paper-item-count"}},  // 330
    {1, {u"kdrv-priv-ui-named-paper-selection-count"}},  // 331
    {1, {u"kdrv-priv-ui-named-paper-selected-item-state"}},  // 332
    {1, {u"kdrv-active-named-paper-list"}},  // 333
    {1, {u"kdrv-apply-form-pages"}},  // 334
    {1, {u"kdrv-black-configuration"}},  // 335
    {1, {u"undefined-source-rgb-text"}},  // 336
    {1, {u"undefined-source-rgb-images"}},  // 337
    {1, {u"undefined-source-cmyk-text"}},  // 338
    {1, {u"undefined-source-cmyk-images"}},  // 339
    {1, {u"undefined-source-gray-text"}},  // 340
    {1, {u"undefined-source-gray-images"}},  // 341
    {1, {u"undefined-spot-color-text"}},  // 342
    {1, {u"undefined-spot-color-images"}},  // 343
    {1, {u"kdrv-priv-ui-qel-color-options-prn-def"}},  // 344
    {1, {u"kdrv-priv-more-color-adjustments"}},  // 345
    {1, {u"embedded-profiles"}},  // 346
    {1, {u"custom-object-type"}},  // 347
    {1, {u"custom-spot-emulation"}},  // 348
    {1, {u"custom-source-space"}},  // 349
    {1, {u"adjust-cyan-red"}},  // 350
    {1, {u"adjust-magenta-green"}},  // 351
    {1, {u"adjust-yellow-blue"}},  // 352
    {1, {u"kdrv-priv-ui-output-color-same-rendering"}},  // 353
    {1, {u"rendering-intent-images"}},  // 354
    {1, {u"rendering-intent-text"}},  // 355
    {1, {u"rendering-intent-graphics"}},  // 356
    {1, {u"adjust-custom-color-col"}},  // 357
    {1, {u"kdrv-priv-ui-link-lines-image"}},  // 358
    {1, {u"kdrv-priv-ui-link-image"}},  // 359
    {1, {u"kdrv-priv-ui-fax-recipients-item-count"}},  // 360
    {1, {u"kdrv-priv-ui-fax-recipients-item-count2"}},  // 361
    {1, {u"kdrv-priv-ui-fax-recipients-item-count3"}},  // 362
    {1, {u"kdrv-priv-ui-fax-recipients-selection-count"}},  // 363
    {1, {u"kdrv-priv-ui-fax-recipients-selection-count2"}},  // 364
    {1, {u"kdrv-priv-ui-fax-recipients-selection-count3"}},  // 365
    {1, {u"kdrv-device-ldap-print"}},  // 366
    {1, {u"kdrv-device-ldap-print-authentication"}},  // 367
    {1, {u"kdrv-device-ldap-print-password-prompt"}},  // 368
    {1, {u"kdrv-device-ldap-print-password-expiration"}},  // 369
    {1, {u"kdrv-ldap-print-col"}},  // 370
    {1, {u"ldap-col"}},  // 371
    {1, {u"kdrv-priv-ui-lanfax-ldap-status"}},  // 372
    {3, {u"fax-out-col", u"sender-col", u"charge-number"}},  // 373
    {1, {u"kdrv-lanfax-prefix"}},  // 374
    {1, {u"kdrv-priv-ui-lanfax-useprefix"}},  // 375
    {1, {u"kdrv-priv-ui-lanfax-usecreditcard"}},  // 376
    {2, {u"fax-out-col", u"kdrv-lanfax-coversheet"}},  // 377
    {1, {u"kdrv-priv-ui-lanfax-personal-phonebook"}},  // 378
    {1, {u"kdrv-priv-ui-lanfax-shared-phonebook"}},  // 379
    {1, {u"kdrv-priv-ui-lanfax-phonebook-options"}},  // 380
    {1, {u"kdrv-priv-ui-lanfax-default-phonebook-options"}},  // 381
    {1, {u"kdrv-priv-ui-phonebook-recipients-item-count"}},  // 382
    {1, {u"kdrv-priv-ui-phonebook-recipients-selection-count"}},  // 383
    {1, {u"kdrv-priv-ui-lanfax-disable-fax-output-quality"}},  // 384
    {2, {u"media-col", u"tray-feed"}},  // 385
    {1, {u"kdrv-priv-ui-paper-info-button"}},  // 386
    {1, {u"kdrv-separator-col"}},  // 387
    {2, {u"kdrv-separator-col", u"kdrv-tuvrel-separator"}},  // 388
    {2, {u"kdrv-separator-col", u"kdrv-transparency-separator"}},  // 389
    {3, {u"kdrv-separator-col", u"media-col", u"input-tray"}},  // 390
    {2, {u"kdrv-separator-col", u"kdrv-priv-ui-tray"}},  // 391
    {3, {u"kdrv-separator-col", u"media-col", u"media-color"}},  // 392
    {2, {u"kdrv-separator-col", u"media-col"}},  // 393
    {3, {u"job-sheets-col", u"media-col", u"input-tray"}},  // 394
    {2, {u"job-sheets-col", u"media-col"}},  // 395
    {1, {u"separator-sheets"}},  // 396
    {2, {u"separator-sheets", u"separator-sheets-type"}},  // 397
    {3, {u"separator-sheets", u"media-col", u"input-tray"}},  // 398
    {3, {u"separator-sheets", u"media-col", u"tray-feed"}},  // 399
    {4, {u"separator-sheets", u"kdrv-effective-col", u"media-col", u"media-type"}},  // 400
    {2, {u"separator-sheets", u"media-col"}},  // 401
    {2, {u"separator-sheets", u"media"}},  // 402
    {3, {u"interleaved-sheets-col", u"media-col", u"input-tray"}},  // 403
    {2, {u"interleaved-sheets-col", u"media-col"}},  // 404
    {1, {u"kdrv-priv-nl-colors"}},  // 405
    {1, {u"kdrv-priv-nl-modifier"}},  // 406
    {1, {u"kdrv-priv-nl-magnitude"}},  // 407
    {1, {u"kdrv-priv-nl-adjustment"}},  // 408
    {1, {u"kdrv-priv-nl-delete-enabled"}},  // 409
    {1, {u"kdrv-priv-nl-move-up-enabled"}},  // 410
    {1, {u"kdrv-priv-nl-move-down-enabled"}},  // 411
    {1, {u"kdrv-priv-nl-delete"}},  // 412
    {1, {u"kdrv-priv-nl-move-up"}},  // 413
    {1, {u"kdrv-priv-nl-move-down"}},  // 414
    {1, {u"kdrv-priv-nl-new"}},  // 415
    {1, {u"kdrv-copies-selection"}},  // 416
    {1, {u"copies"}},  // 417
    {1, {u"kdrv-ms-copies"}},  // 418
    {1, {u"kdrv-collation-selection"}},  // 419
    {1, {u"kdrv-ms-collation"}},  // 420
    {1, {u"sheet-collate"}},  // 421
    {1, {u"kdrv-units"}},  // 422
    {1, {u"kdrv-priv-ui-watermark-type-options"}},  // 423
    {1, {u"kdrv-priv-ui-lanfax-watermark-type-options"}},  // 424
    {1, {u"kdrv-priv-ui-watermark-edit-choosefile"}},  // 425
    {1, {u"kdrv-lanfax-coversheet-watermark"}},  // 426
    {1, {u"kdrv-priv-ui-lanfax-cs-watermark-edit"}},  // 427
    {1, {u"kdrv-priv-print-with-move-up"}},  // 428
    {1, {u"kdrv-priv-print-with-move-down"}},  // 429
    {1, {u"kdrv-priv-print-with-button-move-up"}},  // 430
    {1, {u"kdrv-priv-print-with-button-move-down"}},  // 431
    {1, {u"kdrv-priv-print-with-selected-job-count"}},  // 432
    {1, {u"kdrv-priv-print-with-selected-source-count"}},  // 433
    {1, {u"kdrv-priv-print-with-button-delete"}},  // 434
    {1, {u"kdrv-priv-print-with-button-add"}},  // 435
    {1, {u"kdrv-priv-ui-special-pages-insert-options"}},  // 436
    {1, {u"kdrv-priv-ui-inserts-range-string"}},  // 437
    {1, {u"kdrv-booklet-margins"}},  // 438
    {1, {u"kdrv-page-layout-outlines"}},  // 439
    {1, {u"kdrv-priv-ui-uses-popup-dialog"}},  // 440
    {1, {u"kdrv-priv-ui-special-features-set-up"}},  // 441
    {1, {u"kdrv-ui-square-fold"}},  // 442
    {1, {u"kdrv-enable-booklet-trim"}},  // 443
    {3, {u"finishings-col", u"booklet-making", u"booklet-square-fold-type"}},  // 444
    {1, {u"kdrv-staple-position"}},  // 445
    {1, {u"finishings"}},  // 446
    {1, {u"kdrv-draft-mode"}},  // 447
    {1, {u"toner-saver"}},  // 448
    {1, {u"kdrv-banner-sheet"}},  // 449
    {1, {u"job-sheets"}},  // 450
    {1, {u"kdrv-job-identification"}},  // 451
    {2, {u"job-sheets-col", u"job-sheet-count"}},  // 452
    {2, {u"job-sheets-col", u"job-sheets"}},  // 453
    {1, {u"kdrv-priv-ui-green-set-smart-2-up-state"}},  // 454
    {1, {u"kdrv-priv-ui-green-set-smart-proof-print-state"}},  // 455
    {1, {u"kdrv-priv-ui-green-set-duplex-state"}},  // 456
    {1, {u"kdrv-priv-ui-green-banner-off-state"}},  // 457
    {1, {u"kdrv-priv-ui-green-set-draft-mode-state"}},  // 458
    {1, {u"kdrv-priv-ui-green-set-smart-2-up"}},  // 459
    {1, {u"kdrv-priv-ui-green-set-smart-proof-print"}},  // 460
    {1, {u"kdrv-priv-ui-green-set-duplex"}},  // 461
    {1, {u"kdrv-priv-ui-green-banner-off"}},  // 462
    {1, {u"kdrv-priv-ui-green-set-draft-mode"}},  // 463
    {1, {u"grain-compensation"}},  // 464
    {2, {u"output-gloss-col", u"output-gloss-level"}},  // 465
    {2, {u"output-gloss-col", u"output-gloss-scope"}},  // 466
    {1, {u"fax-out-col"}},  // 467
    {2, {u"fax-out-col", u"job-hold-until-time"}},  // 468
    {2, {u"fax-out-col", u"kdrv-priv-ui-fax-send"}},  // 469
    {1, {u"kdrv-priv-ui-enable-select-all-option"}},  // 470
    {1, {u"kdrv-priv-ui-tray-mapping-selection-count"}},  // 471
    {1, {u"kdrv-priv-ui-tray-mapping-printer"}},  // 472
    {1, {u"kdrv-priv-ui-tray-mapping-document-tray"}},  // 473
    {1, {u"kdrv-priv-ui-tray-mapping-device-tray"}},  // 474
    {1, {u"pre-cut-tabs-image-shift"}},  // 475
    {1, {u"kdrv-priv-ui-pre-cut-tabs-margin-shift"}},  // 476
    {1, {u"kdrv-ui-output-gloss"}},  // 477
    {1, {u"kdrv-ui-output-gloss-scope"}},  // 478
    {1, {u"kdrv-ui-output-gloss-level"}},  // 479
    {1, {u"kdrv-ui-default-output-gloss"}},  // 480
    {1, {u"kdrv-ms-uni-graphics-mode"}},  // 481
    {1, {u"kdrv-ms-true-type-opt"}},  // 482
    {1, {u"kdrv-ms-uni-true-type-dl-option"}},  // 483
    {1, {u"kdrv-ms-uni-print-opt"}},  // 484
    {1, {u"kdrv-priv-ui-booklet-adjustments-button"}},  // 485
    {1, {u"kdrv-image-compression"}},  // 486
    {1, {u"kdrv-ui-installable-fax-passcode"}},  // 487
};

bool AddPath(std::vector<FeatureIdWithContext>& features, const CKString* names, int count)
{
    for (int i = 0; i < count; ++i)
        if (!FeatureId::DoesFeatureIdExist(names[i]))
            return false;
    FeatureIdWithContext key{FeatureId(names[0])};
    for (int i = 1; i < count; ++i)
        key.PushFeature(FeatureId(names[i]));
    features.push_back(key);
    return true;
}

}  // namespace

namespace {

// An entry's feature numbers, when all its names are in the fixed
// vocabulary (the same numbers in every thread's dictionary).
struct ResolvedEntry {
    bool fixed = false;
    DataModelIds::tagFeatureEnum features[4] = {};
};

bool IsFixedFeature(DataModelIds::tagFeatureEnum feature)
{
    const int32_t number = static_cast<int32_t>(feature);
    return number < DataModelIds::kFirstDynamicPublicFeatureEnum ||
           (number >= DataModelIds::kFirstGeneratedPrivateFeatureEnum &&
            number < DataModelIds::kFirstDynamicPrivateFeatureEnum);
}

// Resolved once per process; an entry with a name outside the fixed
// vocabulary is looked up by name on every build (a thread may have made
// that feature at run time).
const ResolvedEntry* ResolvedEntries()
{
    static const std::vector<ResolvedEntry> resolved = [] {
        std::vector<ResolvedEntry> entries(PriorityFeatureList::kNumberOfEntries);
        for (size_t i = 0; i < PriorityFeatureList::kNumberOfEntries; ++i) {
            const PriorityFeaturePath& path = kPriorityFeatures[i];
            bool fixed = true;
            for (int n = 0; n < path.count && fixed; ++n) {
                const CKString name(path.names[n]);
                if (!FeatureId::DoesFeatureIdExist(name)) {
                    fixed = false;
                    break;
                }
                entries[i].features[n] = FeatureId(name).GetFeatureEnum();
                fixed = IsFixedFeature(entries[i].features[n]);
            }
            entries[i].fixed = fixed;
        }
        return entries;
    }();
    return resolved.data();
}

// Appends the key of an entry outside the fixed vocabulary, looked up by
// its names now (nothing when a name is unknown).
void AddLookedUpEntry(std::vector<FeatureIdWithContext>& features, const PriorityFeaturePath& entry)
{
    switch (entry.count) {
    case 1: PriorityFeatureList::AddPriorityFeature(features, CKString(entry.names[0])); break;
    case 2: PriorityFeatureList::AddPriorityFeature(features, CKString(entry.names[0]), CKString(entry.names[1])); break;
    case 3:
        PriorityFeatureList::AddPriorityFeature(features, CKString(entry.names[0]), CKString(entry.names[1]),
                                                CKString(entry.names[2]));
        break;
    default:
        PriorityFeatureList::AddPriorityFeature(features, CKString(entry.names[0]), CKString(entry.names[1]),
                                                CKString(entry.names[2]), CKString(entry.names[3]));
        break;
    }
}

}  // namespace

void PriorityFeatureList::BuildPriorityFeatureList(std::vector<FeatureIdWithContext>& features)
{
    features.reserve(features.size() + kNumberOfEntries);
    const ResolvedEntry* resolved = ResolvedEntries();
    for (size_t i = 0; i < kNumberOfEntries; ++i) {
        const PriorityFeaturePath& entry = kPriorityFeatures[i];
        if (resolved[i].fixed) {
            FeatureIdWithContext key{FeatureId(resolved[i].features[0])};
            for (int n = 1; n < entry.count; ++n)
                key.PushFeature(FeatureId(resolved[i].features[n]));
            features.push_back(std::move(key));
            continue;
        }
        AddLookedUpEntry(features, entry);
    }
}

void PriorityFeatureList::ProvidePriorityFeatures(ConstraintEngineMkII& engine)
{
    // The list the thread built last, with what its entries outside the
    // fixed vocabulary gave then (by entry): the fixed entries give the
    // same keys every time, the others are looked up by name anew (the
    // thread may have made such a feature since), and only another answer
    // builds the list anew. Held with the general allocator, so the
    // thread's end may free it at any point. The list a thread built last
    // is also offered to the others: a new thread takes it when its own
    // entries outside the fixed vocabulary give the same keys (the keys
    // alone make the list, and it is only read once made).
    struct Built {
        std::vector<FeatureIdWithContext> list;
        std::vector<std::pair<size_t, FeatureIdWithContext>> lookedUp;
    };
    thread_local std::shared_ptr<const Built> t_built;
    static std::mutex s_sharedMutex;
    static std::shared_ptr<const Built> s_shared;
    const ResolvedEntry* resolved = ResolvedEntries();
    std::vector<std::pair<size_t, FeatureIdWithContext>> lookedUp;
    std::vector<FeatureIdWithContext> one;
    for (size_t i = 0; i < kNumberOfEntries; ++i) {
        if (resolved[i].fixed)
            continue;
        one.clear();
        AddLookedUpEntry(one, kPriorityFeatures[i]);
        if (!one.empty())
            lookedUp.emplace_back(i, std::move(one.front()));
    }
    const auto sameAnswers = [&lookedUp](const Built& built) {
        if (built.lookedUp.size() != lookedUp.size())
            return false;
        for (size_t i = 0; i < lookedUp.size(); ++i)
            if (built.lookedUp[i].first != lookedUp[i].first || !built.lookedUp[i].second.IsEqual(lookedUp[i].second))
                return false;
        return true;
    };
    if (!t_built || !sameAnswers(*t_built)) {
        std::shared_ptr<const Built> shared;
        {
            std::lock_guard<std::mutex> lock(s_sharedMutex);
            shared = s_shared;
        }
        if (shared && sameAnswers(*shared)) {
            t_built = std::move(shared);
        } else {
            auto made = std::make_shared<Built>();
            BuildPriorityFeatureList(made->list);
            made->lookedUp = std::move(lookedUp);
            t_built = std::move(made);
            std::lock_guard<std::mutex> lock(s_sharedMutex);
            s_shared = t_built;
        }
    }
    // The engine may outlive the thread's list: it keeps what it needs.
    const std::shared_ptr<const Built> built = t_built;
    engine.RegisterPriorityFeatures(built->list);
}

bool PriorityFeatureList::AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& feature)
{
    if (!FeatureId::DoesFeatureIdExist(feature))
        return false;
    return AddPriorityFeature(features, FeatureId(feature).GetFeatureEnum());
}

bool PriorityFeatureList::AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& context,
                                             const CKString& feature)
{
    const CKString names[] = {context, feature};
    return AddPath(features, names, 2);
}

bool PriorityFeatureList::AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& outer,
                                             const CKString& inner, const CKString& feature)
{
    const CKString names[] = {outer, inner, feature};
    return AddPath(features, names, 3);
}

bool PriorityFeatureList::AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& outer,
                                             const CKString& middle, const CKString& inner, const CKString& feature)
{
    const CKString names[] = {outer, middle, inner, feature};
    return AddPath(features, names, 4);
}

bool PriorityFeatureList::AddPriorityFeature(std::vector<FeatureIdWithContext>& features,
                                             DataModelIds::tagFeatureEnum feature)
{
    if (!FeatureId::DoesFeatureIdExist(feature))
        return false;
    features.push_back(FeatureIdWithContext(FeatureId(feature)));
    return true;
}

const PriorityFeaturePath& PriorityFeatureList::GetEntry(size_t index)
{
    if (index >= kNumberOfEntries)
        KOVRA_THROW(ExceptionIndexOutOfBounds, u"priority feature %u", static_cast<uint32_t>(index));
    return kPriorityFeatures[index];
}
