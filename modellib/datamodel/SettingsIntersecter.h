#pragma once
// The settings intersecter lives with the translators.
#include "modellib/datamodel/translators/SettingsIntersecter.h"
